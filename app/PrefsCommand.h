#pragma once
// `salvo prefs list | get KEY | set KEY VALUE [--prefs PATH]`: reads and edits the preferences store.
#include <ostream>
#include <string>
#include <vector>

namespace app {

// args excludes the leading "prefs". Returns the exit status: 0 done, 1 no such key or no usable
// store, 2 bad usage or value.
int runPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace app
