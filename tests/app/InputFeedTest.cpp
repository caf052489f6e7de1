// What a script's dump lines may write: in the script's folder, and a bounded amount per run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/InputFeed.h"
#include "app/Outputs.h"
#include "app/SceneLocator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/Scratch.h"

namespace {

namespace fs = std::filesystem;

TEST(InputFeed, DumpsPastTheRunsByteCapAreRefusedWithOneLine) {
    testproc::ScratchDir scratch{"salvo-feed"};
    const fs::path& dir = scratch.path();
    std::ofstream(dir / "many.txt") << "0 dump a.json\n0.1 dump b.json\n0.2 dump c.json\n0.3 dump d.json\n";
    engine::Engine e{engine::EngineConfig{}};
    e.world().createObject("Marker");
    app::SceneLocator locator(e);
    // Room for two dumps and a half: the third would pass the cap.
    const std::size_t one = app::dumpText(e).size();
    app::InputFeed feed(2 * one + one / 2);
    ASSERT_EQ(feed.load((dir / "many.txt").string()), "");
    engine::log::setStderr(false);
    std::vector<std::string> said;
    double dt = 0.1;
    for (int i = 0; i < 4; ++i) {
        engine::FrameInput in;
        EXPECT_TRUE(feed.next(e, locator, 0.1 * i, dt, in));
        for (auto& line : feed.takeFailures()) said.push_back(line);
    }
    engine::log::setStderr(true);
    EXPECT_TRUE(fs::exists(dir / "a.json"));
    EXPECT_TRUE(fs::exists(dir / "b.json"));
    EXPECT_FALSE(fs::exists(dir / "c.json"));
    EXPECT_FALSE(fs::exists(dir / "d.json"));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], (dir / "c.json").string() +
                           ": not written, nor any later dump: a script's dumps may write " +
                           std::to_string(2 * one + one / 2) + " bytes in one run");
}

} // namespace
