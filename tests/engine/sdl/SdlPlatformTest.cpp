// The desktop's folders: the XDG rules, which decide where progress and cached meshes live.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/sdl/SdlPlatform.h"
#include "engine/sqlite/SqlitePreferences.h"

namespace {

// Sets an environment variable (or unsets it, for nullopt) for the life of the object.
class EnvVar {
public:
    EnvVar(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* v = std::getenv(name)) saved_ = v;
        set(value);
    }
    ~EnvVar() { set(saved_); }
    void set(const std::optional<std::string>& v) {
        if (v)
            setenv(name_, v->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

} // namespace

TEST(SdlPlatform, DesktopFoldersFollowTheXdgRules) {
    struct Case {
        std::optional<std::string> xdg;
        std::string data, cache;
    };
    const Case cases[] = {
        {"/x", "/x/salvo", "/x/salvo"},
        {"/x/", "/x/salvo", "/x/salvo"},
        {"relative/dir", "/home/u/.local/share/salvo", "/home/u/.cache/salvo"},
        {"", "/home/u/.local/share/salvo", "/home/u/.cache/salvo"},
        {std::nullopt, "/home/u/.local/share/salvo", "/home/u/.cache/salvo"},
    };
    EnvVar home("HOME", "/home/u"), data("XDG_DATA_HOME", std::nullopt),
        cache("XDG_CACHE_HOME", std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg.value_or("(unset)"));
        data.set(c.xdg);
        cache.set(c.xdg);
        const engine::PlatformFolders f = engine::sdl::desktopFolders();
        EXPECT_EQ(f.data, c.data);
        EXPECT_EQ(f.cache, c.cache);
    }
    // The store's file in the data folder; none without a folder (the store then stays in memory).
    EXPECT_EQ(engine::preferencesPathIn("/home/u/.local/share/salvo"), "/home/u/.local/share/salvo/prefs.db");
    EXPECT_EQ(engine::preferencesPathIn(""), "");
}
