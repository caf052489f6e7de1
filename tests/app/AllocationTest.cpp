// Each mission's two-minute battle, played by the recorded gunner through the executable's own
// counting allocator: once the mission's first frame (its load) is over, no frame takes anything
// from the heap, spawns and blasts included.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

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

TEST_P(BattleAllocations, NoFrameAfterTheFirstAllocates) {
    const std::string mission = "rocketsScene" + std::to_string(GetParam());
    const testproc::RunResult r =
        testproc::runSalvo({"--headless", "--scene", mission, "--seconds", "120", "--seed", "7", "--ads",
                            "off", "--profile", "--prefs", (dir_ / "prefs.db").string(), "--input",
                            std::string(SALVO_SOURCE_DIR) + "/assets/scripts/mission1_win.txt"},
                           dir_);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string all = r.out + r.err;
    if (all.find("heap allocations: not counted in this build") != std::string::npos)
        GTEST_SKIP() << "this build keeps the sanitizers' allocator";
    const std::string scene = "profile: scene \"" + mission + "\"";
    const std::size_t at = all.find(scene);
    ASSERT_NE(at, std::string::npos) << all;
    const std::string line = "heap allocations in any frame after the scene's first: most ";
    const std::size_t most = all.find(line, at);
    ASSERT_NE(most, std::string::npos) << all.substr(at);
    EXPECT_EQ(all.substr(most + line.size(), 2), "0\n") << all.substr(at);
    // The whole battle ran.
    EXPECT_NE(all.find("ran 7200 frames"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(EveryMission, BattleAllocations, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "rocketsScene" + std::to_string(info.param); });

} // namespace
