#pragma once
// The build a replay link is made with: the git revision and a hash of the assets, fixed when
// the game was built. Links replay exactly only on the build that made them.
#include <string_view>

namespace app {

std::string_view buildId();

} // namespace app
