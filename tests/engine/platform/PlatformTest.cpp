// What reaches the platform when the game opens an address, and the headless platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

using namespace engine;

namespace {

class RecordingPlatform final : public Platform {
public:
    RecordingPlatform(std::vector<std::string>& handed, std::string failure)
        : handed_(handed), failure_(std::move(failure)) {}
    std::string openAddress(const std::string& url) override {
        handed_.push_back(url);
        return failure_;
    }
    const PlatformFolders& folders() const override { return folders_; }

private:
    // A reference, since the engine takes ownership of the platform while the test still reads the
    // list. The vector must outlive the engine, so the test declares it first.
    std::vector<std::string>& handed_;
    std::string failure_;
    PlatformFolders folders_;
};

} // namespace

TEST(Platform, OnlyCheckedAddressesReachThePlatformAndItsFailureIsReported) {
    LogCapture logs;
    std::vector<std::string> handed;
    Engine e;
    e.setPlatform(std::make_unique<RecordingPlatform>(handed, ""));
    EXPECT_TRUE(e.openUrl("https://example.org/more"));
    EXPECT_FALSE(e.openUrl("http://example.org/"));
    EXPECT_FALSE(e.openUrl("https:///no-host"));
    EXPECT_FALSE(e.openUrl("https://example.org/ --flag"));
    EXPECT_EQ(handed, std::vector<std::string>{"https://example.org/more"});

    e.setPlatform(std::make_unique<RecordingPlatform>(handed, "no browser opener found"));
    EXPECT_FALSE(e.openUrl("https://example.org/rate"));
    EXPECT_EQ(handed.back(), "https://example.org/rate");
    EXPECT_TRUE(
        logs.contains("refused to open address \"https://example.org/rate\": no browser opener found"));
}

TEST(Platform, TheHeadlessPlatformOnlyLogsAndKeepsTheFoldersItIsGiven) {
    LogCapture logs;
    auto p = makeNullPlatform({"/data/salvo", "/cache/salvo"});
    EXPECT_EQ(p->openAddress("https://example.org/a"), "");
    EXPECT_TRUE(logs.contains("open address: https://example.org/a"));
    EXPECT_EQ(p->folders().data, "/data/salvo");
    EXPECT_EQ(p->folders().cache, "/cache/salvo");

    // An engine nobody gave a platform has the headless one, with no folders.
    Engine e;
    EXPECT_TRUE(e.openUrl("https://example.org/b"));
    EXPECT_TRUE(logs.contains("open address: https://example.org/b"));
    EXPECT_EQ(e.platform().folders().data, "");
    e.setPlatform(nullptr);
    EXPECT_EQ(e.platform().folders().cache, "");
}
