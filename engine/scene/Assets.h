#pragma once
// Files under the assets folder. Names from data become paths only here, and only when
// they stay inside the folder: relative, no "." or ".." segments, plain characters,
// and no link on the way that leads out of it.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/core/DataTypes.h"

namespace engine {

class Assets {
public:
    explicit Assets(std::string dir) : dir_(std::move(dir)) {}
    const std::string& dir() const { return dir_; }

    // Whether a name is safe to turn into a path under the folder.
    static bool safeName(std::string_view name);
    // The path of a safe name; empty for an unsafe one.
    std::string pathOf(std::string_view name) const;
    bool exists(std::string_view name) const;
    // Reads a whole file; returns an error text or "".
    std::string readText(std::string_view name, std::string& out) const;
    // "" when an asset reference is usable: a built-in ("builtin:...") or an existing file.
    // A name found usable once is not looked up on disk again: copies of templates made in
    // play check their assets with no file-system calls and no allocation.
    std::string checkAsset(AssetKind kind, std::string_view name) const;

private:
    // Why pathOf refused a name.
    std::string refusal(std::string_view name) const;

    std::string dir_;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    mutable std::unordered_set<std::string, NameHash, std::equal_to<>> usable_;
};

} // namespace engine
