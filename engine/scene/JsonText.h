#pragma once
// A value as JSON text on one line, members in their order, for whoever hands JSON to a page
// or a tool (written in SceneData.cpp, the one JSON file). Text that is not UTF-8 is written
// with replacement characters and a number that is not finite as null, so the text always
// parses.
#include <string>

#include "engine/core/Value.h"

namespace engine {

std::string jsonText(const Value& value);

} // namespace engine
