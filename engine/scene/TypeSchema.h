#pragma once
// What scene data may say: every registered component (with what it is) with its fields (type,
// default as a default-constructed instance has it, range, unit, description) and its operations
// (argument type). Tools that write scene files check against it (`salvo --types`); people read
// it as docs/COMPONENTS.md (`salvo --types=md`).
#include <string>

#include "engine/core/Value.h"

namespace engine {

class ComponentRegistry;

// {"components": [{"name", "description", "fields": [...], "operations": [...]}, ...]}, by name.
Value typeSchema(const ComponentRegistry& registry);
// The same as JSON text (written in SceneData.cpp, the one JSON file).
std::string typeSchemaJson(const ComponentRegistry& registry);
// The same as Markdown: a section per component with a table of its fields and its operations.
std::string typeSchemaMarkdown(const ComponentRegistry& registry);

// A value on one line as scene data writes it, for people: whole numbers without a point, a
// float field's value as it was written (0.05, not 0.05000000074505806), strings quoted.
std::string valueLine(const Value& v);

} // namespace engine
