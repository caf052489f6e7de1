#include "app/Runner.h"

namespace app {
int runMain(int, char**) { return 0; }
}
