#include "engine/web/WebPlatform.h"

#include <emscripten.h>

namespace engine::web {
namespace {

class WebPlatform final : public Platform {
public:
    std::string openAddress(const std::string& url) override {
        // noopener: the opened page gets no handle on the game's (and so window.open returns
        // nothing to tell whether it opened).
        // clang-format off
        EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer'); }, url.c_str());
        // clang-format on
        return {};
    }
    const PlatformFolders& folders() const override { return folders_; }

private:
    PlatformFolders folders_{kDataFolder, kCacheFolder};
};

} // namespace

std::unique_ptr<Platform> makeWebPlatform() {
    return std::make_unique<WebPlatform>();
}

} // namespace engine::web
