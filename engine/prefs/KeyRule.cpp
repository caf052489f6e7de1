#include "engine/prefs/KeyRule.h"

#include "engine/core/Printable.h"

namespace engine {

std::string prefKeyProblem(std::string_view key) {
    if (key.empty()) return "a key cannot be empty";
    if (key.find('=') != std::string_view::npos) return "a key cannot hold \"=\"";
    switch (textFault(key)) {
    case TextFault::None:
        return {};
    case TextFault::Control:
        return "a key cannot hold a line break or control character";
    case TextFault::NotUtf8:
        return "a key must be UTF-8 text";
    }
    return {};
}

} // namespace engine
