#include "engine/sdl/SdlPlatform.h"

#include <SDL.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <utility>

namespace engine::sdl {
namespace {

namespace fs = std::filesystem;

class SdlPlatform final : public Platform {
public:
    explicit SdlPlatform(PlatformFolders folders) : folders_(std::move(folders)) {}
    std::string openAddress(const std::string& url) override {
        if (SDL_OpenURL(url.c_str()) == 0) return {};
        const std::string why = SDL_GetError();
        return why.empty() ? "no browser opener found" : why;
    }
    const PlatformFolders& folders() const override { return folders_; }
    // Printed, so it is there to copy when the clipboard is not, and put on the clipboard.
    void share(const std::string& link) override {
        std::cout << link << std::endl;
        settle(SDL_SetClipboardText(link.c_str()) == 0 ? "Link copied"
                                                       : "Link printed: it could not be copied");
    }

private:
    PlatformFolders folders_;
};

// An unset or empty HOME falls back to the user's entry in the password database; "" means that
// neither gave a folder.
std::string home() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// $NAME when it is an absolute path, else ~/FALLBACK; "" when neither is known.
std::string xdgFolder(const char* name, const char* fallback) {
    if (const char* x = std::getenv(name); x && x[0] == '/') return (fs::path(x) / "salvo").string();
    const std::string h = home();
    return h.empty() ? std::string() : (fs::path(h) / fallback / "salvo").string();
}

} // namespace

std::unique_ptr<Platform> makeSdlPlatform(PlatformFolders folders) {
    return std::make_unique<SdlPlatform>(std::move(folders));
}

PlatformFolders desktopFolders() {
    return {xdgFolder("XDG_DATA_HOME", ".local/share"), xdgFolder("XDG_CACHE_HOME", ".cache")};
}

} // namespace engine::sdl
