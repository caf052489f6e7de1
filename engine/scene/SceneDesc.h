#pragma once
// Scene and template files as read, before any object exists.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Value.h"

namespace engine {

struct ComponentDesc {
    std::string type;
    std::optional<bool> enabled;
    std::vector<std::pair<std::string, Value>> fields;
};

struct ObjectDesc {
    std::string name;
    std::optional<std::string> tag;
    std::optional<bool> active;
    std::optional<bool> keepAcrossLoads;
    std::optional<Vec3> position; // local
    std::optional<Quat> rotation; // local
    std::optional<Vec3> scale;    // local
    // A copy of this template; the settings above and below override and extend it.
    std::string templateName;
    std::vector<ComponentDesc> components;
    // For template copies: component settings for descendants of the copy, by path.
    std::vector<std::pair<std::string, std::vector<ComponentDesc>>> overrides;
    std::vector<ObjectDesc> children;
    // Of a template as the library holds it: the objects one copy makes, its copies included.
    std::size_t copyObjects = 0;
};

struct SceneDesc {
    std::string file; // as named in messages
    std::vector<ObjectDesc> objects;
};

// Reads a scene file's text ({"objects": [...]}) or a template file's text (one object).
// Errors name the file, the line and column or the object path, and the key.
struct ParseResult {
    std::string error;
    bool ok() const { return error.empty(); }
};
ParseResult parseScene(std::string_view text, const std::string& file, SceneDesc& out);
ParseResult parseTemplate(std::string_view text, const std::string& file, ObjectDesc& out);
// Reads a build list: {"scenes": ["Boot", "Splash", ...]}.
ParseResult parseBuildList(std::string_view text, const std::string& file, std::vector<std::string>& out);

} // namespace engine
