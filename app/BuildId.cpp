#include "app/BuildId.h"

#include "salvo_build_id.h"

namespace app {

std::string_view buildId() {
    return SALVO_BUILD_ID;
}

} // namespace app
