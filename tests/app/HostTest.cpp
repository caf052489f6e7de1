// The host a test drives frame by frame: the same run as the executable's own loop.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Host.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sqlite/SqlitePreferences.h"
#include "tests/support/SalvoProcess.h"
#include "tests/support/Scratch.h"

namespace {

namespace fs = std::filesystem;

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/salvo-host-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    app::Options headless(const char* scene) const {
        app::Options o;
        o.headless = true;
        o.scene = scene;
        o.prefs = path("prefs.db");
        return o;
    }

    fs::path dir_;
    std::ostringstream out_, err_;
};

TEST_F(HostTest, SteppedByHandItRunsTheSameFramesAsTheExecutable) {
    app::Options o = headless("EngineCheck");
    o.frames = 90;
    o.seed = 42;
    o.dump = path("stepped.json");
    std::ofstream(path("in.txt")) << "0.25 click Canvas/ReverseButton\n";
    o.input = path("in.txt");
    app::Host host(o, out_, err_);
    ASSERT_TRUE(host.start()) << err_.str();
    // Between frames the test sees the engine as the frame left it.
    for (int i = 1; i <= 90; ++i) {
        const bool more = host.frame();
        ASSERT_EQ(host.engine().clock().frame(), std::uint64_t(i));
        EXPECT_EQ(more, i < 90) << "frame " << i;
    }
    EXPECT_FALSE(host.frame());
    EXPECT_EQ(host.framesRun(), 90);
    EXPECT_EQ(host.stop(), 0) << err_.str();
    EXPECT_FALSE(host.frame()); // stopped: nothing left to run

    const auto r =
        testproc::runSalvo({"--headless", "--scene", "EngineCheck", "--frames", "90", "--seed", "42",
                            "--input", o.input, "--prefs", path("prefs2.db"), "--dump", path("run.json")},
                           dir_);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string stepped = testproc::slurp(path("stepped.json"));
    EXPECT_NE(stepped.find("\"reversals\": 1"), std::string::npos);
    EXPECT_EQ(stepped, testproc::slurp(path("run.json")));
}

TEST_F(HostTest, AQuitEndsTheRunAfterItsFrame) {
    app::Options o = headless("EngineCheck");
    std::ofstream(path("quit.txt")) << "0.05 quit\n";
    o.input = path("quit.txt");
    o.dt = 0.02;
    app::Host host(o, out_, err_);
    ASSERT_TRUE(host.start());
    int frames = 0;
    while (host.frame()) ++frames;
    // The quit at 0.05 s reaches the first frame to start after it (the fourth, at 0.06 s),
    // which still runs; the host says so as that frame ends.
    EXPECT_EQ(host.framesRun(), 4);
    // Counts just the calls that returned true. The fourth ran its frame and returned false, so
    // this is one less than framesRun.
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(host.engine().quitRequested());
    EXPECT_EQ(host.stop(), 0);
}

TEST_F(HostTest, UntilEndsTheRunAfterTheFirstFrameOfItsSceneWhereverItStarts) {
    struct Case {
        const char* scene;
        long frames; // what the run is otherwise given
    };
    for (const Case& c : {Case{"", 1000}, Case{"MainMenu", 1000}, Case{"EngineCheck", 30}}) {
        app::Options o = headless(c.scene);
        o.until = "MainMenu";
        o.dt = 0.1;
        o.frames = c.frames;
        app::Host host(o, out_, err_);
        ASSERT_TRUE(host.start()) << err_.str();
        int frames = 1;
        while (host.frame()) ++frames;
        if (std::string(c.scene) == "EngineCheck") {
            EXPECT_EQ(host.framesRun(), 30) << "the scene never came: the frames end the run";
        } else if (*c.scene) {
            EXPECT_EQ(host.framesRun(), 1);
        } else {
            // Through the boot chain: the splash's 4 s of game time are all run.
            EXPECT_EQ(host.engine().scenes().currentName(), "MainMenu");
            EXPECT_GE(host.engine().clock().now(), 4.0);
            EXPECT_LT(host.framesRun(), 100);
        }
        EXPECT_EQ(frames, host.framesRun()) << c.scene;
        EXPECT_EQ(host.stop(), 0) << err_.str();
    }
}

TEST_F(HostTest, AHeadlessRunOnlyLogsTheAddressesItOpens) {
    app::Options o = headless("EngineCheck");
    app::Host host(o, out_, err_);
    ASSERT_TRUE(host.start());
    // Must exist before openUrl is called, so that it catches the line.
    engine::LogCapture logs;
    EXPECT_TRUE(host.engine().openUrl("https://example.org/more"));
    EXPECT_TRUE(logs.contains("open address: https://example.org/more"));
    // Its progress and meshes still go where a windowed run's do.
    EXPECT_EQ(host.engine().platform().folders().data, engine::sdl::desktopFolders().data);
    EXPECT_EQ(host.engine().platform().folders().cache, engine::sdl::desktopFolders().cache);
    host.stop();
}

// A script's `pref` lines play on values of its own, with or without a start scene: the
// player's store is neither changed nor created.
TEST_F(HostTest, AScriptsPreferencesNeverReachThePlayersStore) {
    ASSERT_EQ(testproc::runSalvo({"prefs", "set", "cash", "5", "--prefs", path("prefs.db")}, dir_).status, 0);
    std::ofstream(path("rich.txt")) << "0 pref cash 2000000000\n0.05 pref gp3 1\n";
    for (const char* store : {"prefs.db", "none.db"}) {
        SCOPED_TRACE(store);
        app::Options o = headless("EngineCheck");
        o.prefs = path(store);
        o.input = path("rich.txt");
        o.frames = 10;
        app::Host host(o, out_, err_);
        ASSERT_TRUE(host.start()) << err_.str();
        EXPECT_EQ(host.engine().prefs().getInt("cash"), 2000000000);
        while (host.frame()) {
        }
        EXPECT_EQ(host.engine().prefs().getInt("gp3"), 1);
        EXPECT_EQ(host.stop(), 0) << err_.str();
    }
    const auto list = testproc::runSalvo({"prefs", "list", "--prefs", path("prefs.db")}, dir_);
    EXPECT_EQ(list.out, "cash=5\n");
    EXPECT_FALSE(fs::exists(path("none.db")));
}

TEST_F(HostTest, ARunThatCannotStartSaysWhyAndRunsNoFrame) {
    std::ofstream(path("bad.txt")) << "1.0 key nosuchkey\n";
    struct Case {
        const char* scene;
        std::string input;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"NoSuchScene", "", 2, "salvo: no scene named \"NoSuchScene\""},
        {"EngineCheck", path("bad.txt"), 2, "salvo: " + path("bad.txt") + ":1:"},
        {"EngineCheck", path("missing.txt"), 2,
         "salvo: input script " + path("missing.txt") + ": cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::ostringstream err;
        app::Options o = headless(c.scene);
        o.input = c.input;
        o.dump = path("never.json");
        app::Host host(o, out_, err);
        EXPECT_FALSE(host.start());
        EXPECT_EQ(host.status(), c.status);
        EXPECT_EQ(err.str().rfind(c.message, 0), 0u) << err.str();
        EXPECT_FALSE(host.frame());
        EXPECT_EQ(host.stop(), c.status);
        EXPECT_FALSE(fs::exists(path("never.json")));
    }
}

// A save that failed in the run's last seconds, before any retry: the exit tries it once more,
// and says so when it still cannot be made.
TEST_F(HostTest, AtExitAFailedSaveIsTriedOnceMore) {
    {
        app::Options o = headless("EngineCheck");
        app::Host host(o, out_, err_);
        ASSERT_TRUE(host.start()) << err_.str();
        {
            testproc::StoreWriteLock other(o.prefs);
            ASSERT_TRUE(other.held());
            host.engine().prefs().setInt("Unlockedmissions", 3);
            for (int i = 0; i < 10; ++i) host.frame(); // well under the first retry
            EXPECT_TRUE(host.engine().prefs().backend().hasUnsaved());
        }
        EXPECT_EQ(host.stop(), 0) << err_.str();
        std::int32_t v = 0;
        EXPECT_TRUE(engine::openSqlitePreferences(o.prefs)->get("Unlockedmissions", v) && v == 3);
    }

    // A store this version can read but never write (a later write format in its header).
    const std::string later = path("later.db");
    engine::openSqlitePreferences(later)->set("cash", 2000);
    std::string bytes = testproc::slurp(later);
    bytes[18] = char(0x12);
    std::ofstream(later, std::ios::binary | std::ios::trunc) << bytes;
    app::Options o = headless("EngineCheck");
    o.prefs = later;
    app::Host host(o, out_, err_);
    ASSERT_TRUE(host.start()) << err_.str();
    EXPECT_EQ(host.engine().prefs().getInt("cash"), 2000);
    host.engine().prefs().setInt("cash", 2100);
    host.frame();
    err_.str("");
    EXPECT_EQ(host.stop(), 1);
    EXPECT_EQ(
        err_.str(),
        "salvo: progress could not be saved: the store cannot be written (its header allows reading only)\n");
    EXPECT_EQ(testproc::slurp(later), bytes);
}

} // namespace
