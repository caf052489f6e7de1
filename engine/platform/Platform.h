#pragma once
// The system the engine runs on: opening an address in the browser, and the folders kept between
// runs. The engine checks an address before it reaches a platform (Engine::openUrl); a platform
// hands it over by argument, never through a shell.
#include <memory>
#include <string>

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
};

// Headless (engine/null): an address is only logged; the folders are the ones given.
std::unique_ptr<Platform> makeNullPlatform(PlatformFolders folders = {});

} // namespace engine
