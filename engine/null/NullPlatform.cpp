// Headless stand-ins: the platform of a run with no window opens nothing.
#include <iostream>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace engine {
namespace {

class NullPlatform final : public Platform {
public:
    explicit NullPlatform(PlatformFolders folders) : folders_(std::move(folders)) {}
    std::string openAddress(const std::string& url) override {
        log::info("open address: " + url);
        return {};
    }
    const PlatformFolders& folders() const override { return folders_; }
    // A line of its own on stdout, so whatever ran the game can take it.
    void share(const std::string& link) override {
        std::cout << link << std::endl;
        log::info("shared a link of " + std::to_string(link.size()) + " characters");
        settle("Link printed");
    }

private:
    PlatformFolders folders_;
};

} // namespace

std::unique_ptr<Platform> makeNullPlatform(PlatformFolders folders) {
    return std::make_unique<NullPlatform>(std::move(folders));
}

} // namespace engine
