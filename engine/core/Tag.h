#pragma once
// Tags are interned once, so comparing and searching by tag costs no string work per frame.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

using TagId = std::uint32_t;

class Tag {
public:
    // The id of a tag name, interning it on first use.
    static TagId id(std::string_view name);
    static const std::string& name(TagId id);
    static TagId untagged() { return 0; } // the name "Untagged"
};

} // namespace engine
