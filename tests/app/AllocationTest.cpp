// Each mission's two-minute battle, played by the recorded gunner through the executable's own
// counting allocator: once the mission's first frame (its load) is over, no frame takes anything
// from the heap, spawns and blasts included. And the same in a window (under a display: Xvfb),
// where the renderer, the GUI and the audio play too; the GL driver's own allocations (its
// shader compiler) are counted apart.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/SalvoProcess.h"

namespace {

namespace fs = std::filesystem;

class BattleAllocations : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/salvo-alloc-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// Plays the mission with `how` added to the command line, and checks its profile: every frame
// after the first took nothing from the heap. Returns the whole output, "" where this build
// does not count (the sanitizers keep their own allocator).
std::string playAndCheck(const fs::path& dir, const std::string& mission, std::vector<std::string> how) {
    std::vector<std::string> args = {"--scene",
                                     mission,
                                     "--seed",
                                     "7",
                                     "--ads",
                                     "off",
                                     "--profile",
                                     "--prefs",
                                     (dir / "prefs.db").string(),
                                     "--input",
                                     std::string(SALVO_SOURCE_DIR) + "/assets/scripts/mission1_win.txt"};
    args.insert(args.end(), how.begin(), how.end());
    const testproc::RunResult r = testproc::runSalvo(args, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string all = r.out + r.err;
    if (all.find("heap allocations: not counted in this build") != std::string::npos) return {};
    const std::size_t at = all.find("profile: scene \"" + mission + "\"");
    EXPECT_NE(at, std::string::npos) << all;
    if (at == std::string::npos) return all;
    const std::string line = "heap allocations in any frame after the scene's first: most ";
    const std::size_t most = all.find(line, at);
    EXPECT_NE(most, std::string::npos) << all.substr(at);
    if (most != std::string::npos) {
        EXPECT_EQ(all.substr(most + line.size(), 2), "0\n") << all.substr(at);
    }
    return all;
}

TEST_P(BattleAllocations, NoFrameAfterTheFirstAllocates) {
    const std::string all =
        playAndCheck(dir_, "rocketsScene" + std::to_string(GetParam()), {"--headless", "--seconds", "120"});
    // The whole battle ran.
    if (all.empty()) GTEST_SKIP() << "this build keeps the sanitizers' allocator";
    EXPECT_NE(all.find("ran 7200 frames"), std::string::npos) << all;
}

TEST_P(BattleAllocations, NoWindowedFrameAfterTheFirstAllocates) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    // Half a minute of play in real time: two volleys and their blasts.
    const std::string all = playAndCheck(dir_, "rocketsScene" + std::to_string(GetParam()),
                                         {"--size", "640x360", "--dt", "0.0166666667", "--seconds", "30"});
    if (all.empty()) GTEST_SKIP() << "this build keeps the sanitizers' allocator";
    EXPECT_EQ(all.find("running headless"), std::string::npos) << "no window: " << all;
    EXPECT_NE(all.find("the GL driver's own (its shader compiler), counted apart: most "), std::string::npos)
        << all;
}

INSTANTIATE_TEST_SUITE_P(EveryMission, BattleAllocations, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "rocketsScene" + std::to_string(info.param); });

} // namespace
