#include "engine/web/WebPlatform.h"

#include <emscripten.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace engine::web {
namespace {

// clang-format off
// The page's Module.salvoShare(link) returns a Promise of the line for the player; until it
// settles, the outcome slot stays empty. A page without it cannot share.
EM_JS(int, salvoShareStart, (const char* link), {
    if (typeof Module.salvoShare !== 'function') return 0;
    Module.salvoShareOutcome = null;
    // Read now: the caller's string is gone by the time a promise runs.
    const text = UTF8ToString(link);
    Promise.resolve().then(function() { return Module.salvoShare(text); })
        .then(function(line) { Module.salvoShareOutcome = String(line || 'Shared'); },
              function(e) { Module.salvoShareOutcome = 'The link could not be shared'; });
    return 1;
});
EM_JS(char*, salvoShareTake, (), {
    const line = Module.salvoShareOutcome;
    if (line === null || line === undefined) return 0;
    Module.salvoShareOutcome = null;
    return stringToNewUTF8(line);
});
EM_JS(char*, salvoPageAddress, (), {
    return stringToNewUTF8(String(location.href).split('#')[0]);
});
// clang-format on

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
    void share(const std::string& link) override {
        if (!salvoShareStart(link.c_str())) settle(kNoSharing);
    }
    std::optional<std::string> takeShareOutcome() override {
        if (auto line = Platform::takeShareOutcome()) return line;
        char* line = salvoShareTake();
        if (!line) return std::nullopt;
        std::string out(line);
        std::free(line);
        return out;
    }
    std::string pageAddress() const override {
        char* address = salvoPageAddress();
        std::string out(address);
        std::free(address);
        return out;
    }

private:
    PlatformFolders folders_{kDataFolder, kCacheFolder};
};

} // namespace

std::unique_ptr<Platform> makeWebPlatform() {
    return std::make_unique<WebPlatform>();
}

} // namespace engine::web
