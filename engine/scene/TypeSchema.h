#pragma once
// What scene data may say: every registered component (with what it is) with its fields (type,
// default as a default-constructed instance has it, range, unit, description) and its operations
// (argument type). Tools that write scene files check against it (`salvo --types`).
#include <string>

#include "engine/core/Value.h"

namespace engine {

class ComponentRegistry;

// {"components": [{"name", "description", "fields": [...], "operations": [...]}, ...]}, by name.
Value typeSchema(const ComponentRegistry& registry);
// The same as JSON text (written in SceneData.cpp, the one JSON file).
std::string typeSchemaJson(const ComponentRegistry& registry);

} // namespace engine
