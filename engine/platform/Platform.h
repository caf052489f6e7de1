#pragma once
// The system the engine runs on: opening an address in the browser, handing a replay link to
// the player, and the folders kept between runs. The engine checks an address before it reaches a platform
// (Engine::openUrl); a platform hands it over by argument, never through a shell.
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace engine {

struct PlatformFolders {
    std::string data;  // kept between runs: the preferences store; "" for none
    std::string cache; // may be emptied by the system: navigation meshes; "" for none
};

class Platform {
public:
    virtual ~Platform() = default;
    // Hands a checked https address to the system's browser. "" when handed over, else why not.
    virtual std::string openAddress(const std::string& url) = 0;
    virtual const PlatformFolders& folders() const = 0;

    // Hands a replay link to the player (a share sheet, the clipboard, the terminal). What came
    // of it may be known only on a later frame: takeShareOutcome() gives it once, as a line for
    // the player ("Link copied", "Shared", or why not). A platform with no way to share says so.
    virtual void share(const std::string& link) {
        (void)link;
        settle(kNoSharing);
    }
    virtual std::optional<std::string> takeShareOutcome() { return std::exchange(outcome_, std::nullopt); }
    // The address a link is made on: the page's own where there is one, else "".
    virtual std::string pageAddress() const { return {}; }

    static constexpr const char* kNoSharing = "Sharing is not available here";

protected:
    void settle(std::string line) { outcome_ = std::move(line); }

private:
    std::optional<std::string> outcome_;
};

// Headless (engine/null): an address is only logged, a shared link printed on stdout; the
// folders are the ones given.
std::unique_ptr<Platform> makeNullPlatform(PlatformFolders folders = {});

} // namespace engine
