// The salvo executable as a user runs it: options, exit codes, dumps, determinism.
#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/SalvoProcess.h"

namespace {

namespace fs = std::filesystem;

using testproc::RunResult;
using testproc::slurp;

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/salvo-runner-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir_); }

    RunResult salvo(std::vector<std::string> args) { return testproc::runSalvo(std::move(args), dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    std::string prefs() const { return path("prefs.db"); }

    fs::path dir_;
};

TEST_F(RunnerTest, HeadlessRunWritesTheFinalSceneAsJson) {
    RunResult r = salvo({"--headless", "--scene", "EngineCheck", "--frames", "600", "--prefs", prefs(),
                         "--dump", path("out.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string dump = slurp(path("out.json"));
    EXPECT_NE(dump.find("\"scene\": \"EngineCheck\""), std::string::npos);
    EXPECT_NE(dump.find("\"frame\": 600"), std::string::npos);
    EXPECT_NE(dump.find("\"path\": \"Turntable/Marker A\""), std::string::npos);
    EXPECT_NE(dump.find("\"type\": \"Spinner\""), std::string::npos);
    EXPECT_NE(r.err.find("ran 600 frames"), std::string::npos) << r.err;
}

TEST_F(RunnerTest, SameSeedAndScriptGiveTheSameRun) {
    std::ofstream(path("in.txt"))
        << "0.25 click Canvas/ReverseButton\n1.5 click Canvas/ReverseButton\n2 key escape\n";
    for (const char* name : {"a.json", "b.json"}) {
        RunResult r = salvo({"--headless", "--scene", "enginecheck", "--seconds", "3", "--seed", "42",
                             "--input", path("in.txt"), "--prefs", prefs(), "--dump", path(name)});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    std::string a = slurp(path("a.json"));
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, slurp(path("b.json")));
    EXPECT_NE(a.find("\"reversals\": 2"), std::string::npos); // both scripted clicks reached the button
}

TEST_F(RunnerTest, ProfileReportsEachPhaseAndTheAllocationsOfASteadyFrame) {
    RunResult r =
        salvo({"--headless", "--scene", "EngineCheck", "--frames", "200", "--prefs", prefs(), "--profile"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("profile: scene \"EngineCheck\", 140 steady frames"), std::string::npos) << r.out;
    for (const char* phase :
         {"physics step", "frame ticks", "delayed calls and routines", "gui passes", "whole frame"})
        EXPECT_NE(r.out.find(phase), std::string::npos) << phase;
    EXPECT_NE(r.out.find("heap allocations"), std::string::npos);
}

TEST_F(RunnerTest, PrefsCommandEditsTheStoreTheGameReads) {
    ASSERT_EQ(salvo({"prefs", "set", "cash", "1500", "--prefs", prefs()}).status, 0);
    RunResult get = salvo({"prefs", "get", "cash", "--prefs", prefs()});
    EXPECT_EQ(get.status, 0);
    EXPECT_EQ(get.out, "1500\n");
}

// A store file the game cannot read costs the player nothing else: the game starts on its
// defaults, the file is kept aside as it was, and the fresh store is the one used from then on.
TEST_F(RunnerTest, AnUnreadableStoreStartsTheGameOnDefaultsAndIsKeptAside) {
    std::string garbage(3000, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = char(i * 131 + 7);
    ASSERT_EQ(salvo({"prefs", "set", "cash", "1500", "--prefs", path("good.db")}).status, 0);
    ASSERT_EQ(salvo({"prefs", "set", "gunnumber", "3", "--prefs", path("good.db")}).status, 0);
    const std::string good = slurp(path("good.db"));
    ASSERT_GT(good.size(), 100u);
    struct Case {
        const char* name;
        std::string bytes;
        bool keptAside; // an empty file is only a store never written
    };
    const Case cases[] = {
        {"empty", "", false},
        {"truncated", good.substr(0, 100), true},
        {"garbage", garbage, true},
        {"garbage after a valid header", good.substr(0, 100) + garbage, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ / "run");
        fs::create_directories(dir_ / "run");
        const std::string store = (dir_ / "run/prefs.db").string();
        std::ofstream(store, std::ios::binary) << c.bytes;

        RunResult r = salvo({"--headless", "--seconds", "6", "--prefs", store, "--dump", path("menu.json")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(slurp(path("menu.json")).find("\"scene\": \"MainMenu\""), std::string::npos);
        EXPECT_EQ(fs::exists(store + ".corrupt-1"), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(slurp(store + ".corrupt-1"), c.bytes);
            EXPECT_NE(r.err.find("moved it to " + store + ".corrupt-1"), std::string::npos) << r.err;
        }
        // The main menu's first write went to the fresh file, and nothing of the bad one is read.
        RunResult list = salvo({"prefs", "list", "--prefs", store});
        EXPECT_EQ(list.status, 0) << list.err;
        EXPECT_EQ(list.out, "cash=0\n");
        EXPECT_FALSE(fs::exists(store + ".corrupt-2"));
    }
}

// A recorded session replays from its own start (scene, seed, preferences) to its own end,
// whatever the replaying run's store holds, and with the recorded frame times.
TEST_F(RunnerTest, RecordedSessionReplaysToTheSameDump) {
    ASSERT_EQ(salvo({"prefs", "set", "leftright", "0", "--prefs", prefs()}).status, 0);
    ASSERT_EQ(salvo({"prefs", "set", "cash", "777", "--prefs", prefs()}).status, 0);
    // Mission 1's opening: turn, set the power, fire; frame times that change on the way.
    std::ofstream(path("drive.txt")) << "0 dt 0.0166\n"
                                        "0 hold HUD/Simple/TurnLeft 0.75\n"
                                        "0.5 wheel 1\n0.55 dt 0.021\n"
                                        "0.8 tap 775.233 649\n0.85 click HUD/FireButton\n"
                                        "1.2 dt 0.0123456789\n1.3 press left\n1.6 release left\n";
    RunResult rec = salvo({"--headless", "--scene", "rocketsScene1", "--seconds", "4", "--seed", "7", "--ads",
                           "off", "--input", path("drive.txt"), "--prefs", prefs(), "--record",
                           path("rec.txt"), "--dump", path("recorded.json")});
    ASSERT_EQ(rec.status, 0) << rec.err;
    const std::string recording = slurp(path("rec.txt"));
    EXPECT_NE(recording.find("0 scene rocketsScene1\n0 seed 7\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("0 pref cash 777\n"), std::string::npos);
    EXPECT_NE(recording.find(" dt 0.0123456789\n"), std::string::npos);

    // Another store, no scene, no seed, no length: all of it comes from the recording.
    const std::string other = path("other.db");
    ASSERT_EQ(salvo({"prefs", "set", "cash", "5", "--prefs", other}).status, 0);
    RunResult play = salvo({"--headless", "--ads", "off", "--input", path("rec.txt"), "--prefs", other,
                            "--dump", path("replayed.json")});
    ASSERT_EQ(play.status, 0) << play.err;
    const std::string recorded = slurp(path("recorded.json"));
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(slurp(path("replayed.json")), recorded);
    const auto frames = [](const std::string& log) { return log.substr(log.find("ran "), 16); };
    EXPECT_EQ(frames(play.err), frames(rec.err));
    // Watching a replay leaves the saved game alone.
    EXPECT_EQ(salvo({"prefs", "get", "cash", "--prefs", other}).out, "5\n");
}

// The replay kept in docs plays to its recorded end.
TEST_F(RunnerTest, DocumentedReplayPlaysToItsEnd) {
    const std::string file = std::string(SALVO_SOURCE_DIR) + "/docs/replays/mission1.txt";
    RunResult play = salvo(
        {"--headless", "--ads", "off", "--input", file, "--prefs", prefs(), "--dump", path("end.json")});
    ASSERT_EQ(play.status, 0) << play.err;
    const std::string dump = slurp(path("end.json"));
    EXPECT_NE(dump.find("\"scene\": \"rocketsScene1\""), std::string::npos);
    // 30 s at the recorded frame time, past the 10 s a plain script would stop at.
    EXPECT_NE(play.err.find("ran 1800 frames (30 s"), std::string::npos) << play.err;
}

} // namespace

// Every mission, played by the recorded gunner: the typical frame (no rocket launched, nothing
// blown up in it) takes nothing from the heap. Counted by the executable's own allocator.
TEST_F(RunnerTest, ASteadyMissionFrameAllocatesNothing) {
    for (int n = 1; n <= 4; ++n) {
        const std::string mission = "rocketsScene" + std::to_string(n);
        SCOPED_TRACE(mission);
        RunResult r = salvo(
            {"--headless", "--scene", mission, "--seconds", "20", "--profile", "--prefs", prefs(), "--input",
             std::string(SALVO_SOURCE_DIR) + "/assets/scripts/mission1_win.txt", "--ads", "off"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string all = r.out + r.err;
        if (all.find("heap allocations: not counted in this build") != std::string::npos)
            GTEST_SKIP() << "this build keeps the sanitizers' allocator";
        const std::string line = "heap allocations per frame: p50 ";
        const auto at = all.find(line);
        ASSERT_NE(at, std::string::npos) << all;
        EXPECT_EQ(all.substr(at + line.size(), 2), "0,") << all.substr(at, 60);
    }
}

// The executable's count of the game's own heap: more for a mission than for an empty scene,
// the peak at least what is held at the end.
TEST_F(RunnerTest, ProfileCountsTheGamesOwnHeap) {
    double peaks[2] = {}, ends[2] = {};
    const char* scenes[] = {"EngineCheck", "rocketsScene1"};
    for (int i = 0; i < 2; ++i) {
        RunResult r =
            salvo({"--headless", "--scene", scenes[i], "--frames", "120", "--profile", "--prefs", prefs()});
        ASSERT_EQ(r.status, 0) << r.err;
        if (r.out.find("heap allocations: not counted in this build") != std::string::npos)
            GTEST_SKIP() << "this build keeps the sanitizers' allocator";
        const auto at = r.out.find("profile: the game's own heap, at most ");
        ASSERT_NE(at, std::string::npos) << r.out;
        ASSERT_EQ(std::sscanf(r.out.c_str() + at, "profile: the game's own heap, at most %lf MB (%lf MB",
                              &peaks[i], &ends[i]),
                  2);
        EXPECT_GT(ends[i], 0) << scenes[i];
        EXPECT_GE(peaks[i], ends[i]) << scenes[i];
        EXPECT_NE(r.out.find("profile: the rest of the heap"), std::string::npos);
    }
    EXPECT_GT(peaks[1], peaks[0] + 0.1);
}

namespace {

std::string between(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t a = text.find(from);
    if (a == std::string::npos) return {};
    const std::size_t b = text.find(to, a + from.size());
    return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

} // namespace

// One run observed at several moments: the script's dump lines write the scene as it stands
// then, beside the script, with the clock, audio and advert state on top.
TEST_F(RunnerTest, ScriptDumpsShowTheRunMidway) {
    std::ofstream(path("watch.txt")) << "0.25 click Canvas/ReverseButton\n"
                                        "1 dump mid.json\n"
                                        "1.5 click Canvas/ReverseButton\n"
                                        "2 dump \"late dump.json\"\n";
    RunResult r = salvo({"--headless", "--scene", "EngineCheck", "--seconds", "3", "--input",
                         path("watch.txt"), "--prefs", prefs(), "--dump", path("end.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("dump: " + path("mid.json")), std::string::npos) << r.err;
    const std::string mid = slurp(path("mid.json")), late = slurp(path("late dump.json")),
                      end = slurp(path("end.json"));
    ASSERT_FALSE(mid.empty());
    // Before the frame at 1 s: 60 frames of 1/60 s have run.
    const std::string clock = between(mid, "\"clock\"", "}");
    EXPECT_NE(clock.find("\"frame\": 60,"), std::string::npos) << clock;
    EXPECT_NE(clock.find("\"gameTime\": 1.0000"), std::string::npos) << clock;
    EXPECT_NE(clock.find("\"timeScale\": 1.0"), std::string::npos) << clock;
    EXPECT_NE(mid.find("\"reversals\": 1"), std::string::npos);
    EXPECT_NE(late.find("\"frame\": 120"), std::string::npos);
    EXPECT_NE(late.find("\"reversals\": 2"), std::string::npos);
    EXPECT_NE(end.find("\"frame\": 180"), std::string::npos);
    for (const std::string* d : {&mid, &late, &end}) {
        EXPECT_NE(d->find("\"audio\": {\n    \"paused\": false,\n    \"volume\": 1.0\n  }"),
                  std::string::npos);
        EXPECT_NE(d->find("\"load\": null"), std::string::npos);
        EXPECT_NE(d->find("\"adverts\": {"), std::string::npos);
    }
}

// Every ending of a service video can be played from the command line: the result given to
// --ads is what the game hears, with its log lines and its pay.
TEST_F(RunnerTest, AdsSettingPlaysASkippedAndAFinishedServiceVideo) {
    // The first watch-video press plays the SDK's rewarded video (loaded after 1 s, 5 s long);
    // the second, while the SDK fetches its next one, falls back to the service's video.
    std::ofstream(path("watch.txt")) << "2 click Canvas/WatchVideo\n7.5 click Canvas/WatchVideo\n";
    struct Case {
        const char* result;
        const char* managerLine;
        int cash;
        int boots; // the scene starts again after a finished service video
    };
    const Case cases[] = {
        {"skipped", "No award given. Result was :: Skipped", 100, 1},
        {"finished", "Watched full Video . Result was :: Finished", 200, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        const std::string store = path((std::string(c.result) + ".db").c_str());
        RunResult r = salvo({"--headless", "--scene", "AdsCheck", "--seconds", "14", "--input",
                             path("watch.txt"), "--prefs", store, "--ads",
                             std::string("fill=1,latency=1,result=") + c.result, "--dump", path("ads.json")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("advert show: rewarded video"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("advert show: service video"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(std::string("advert result: service video ") +
                             (c.cash == 200 ? "Finished" : "Skipped")),
                  std::string::npos);
        EXPECT_NE(r.err.find(c.managerLine), std::string::npos) << r.err;
        EXPECT_EQ(salvo({"prefs", "get", "cash", "--prefs", store}).out, std::to_string(c.cash) + "\n");
        std::size_t boots = 0;
        for (std::size_t at = 0;
             (at = r.err.find("scene \"AdsCheck\" (build index 10) started", at)) != std::string::npos; ++at)
            ++boots;
        EXPECT_EQ(boots, std::size_t(c.boots)) << r.err;
        const std::string dump = slurp(path("ads.json"));
        EXPECT_NE(dump.find("\"service video\": 2"), std::string::npos) << between(dump, "\"adverts\"", "]");
    }
}

// A mission nobody watches tells its story: what tools/play.sh prints with no display.
TEST_F(RunnerTest, StoryTellsAMissionAsItGoes) {
    RunResult r =
        salvo({"--headless", "--story", "--scene", "rocketsScene1", "--dt", "0.0166666667", "--seconds",
               "110", "--input", std::string(SALVO_SOURCE_DIR) + "/assets/scripts/mission1_win.txt",
               "--prefs", prefs(), "--ads", "off"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> story;
    std::istringstream lines(r.err);
    for (std::string l; std::getline(lines, l);)
        if (l.rfind("story: ", 0) == 0) story.push_back(l.substr(18)); // past the time
    ASSERT_FALSE(story.empty()) << r.err;
    auto count = [&](const std::string& start) {
        return std::count_if(story.begin(), story.end(),
                             [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    EXPECT_EQ(story.front(), "scene rocketsScene1, cash 0");
    EXPECT_EQ(count("shot: 1 rocket"), 10);
    EXPECT_EQ(count("hit TargetBunker[2]: health "), 1);
    EXPECT_EQ(count("destroyed "), 5) << "every enemy target";
    EXPECT_EQ(count("cash "), 11); // +100 for each hit on a named target, then the win's reward
    EXPECT_EQ(count("cash 900 -> 1000"), 1);
    EXPECT_EQ(count("cash 1000 -> 2750"), 1) << "the first win and its three stars";
    EXPECT_GT(count("armour 250 -> "), 0) << "the turrets shoot back";
    EXPECT_EQ(count("mission complete"), 1);
    // Told in the order it happened.
    const auto at = [&](const std::string& l) {
        return std::find(story.begin(), story.end(), l) - story.begin();
    };
    EXPECT_LT(at("destroyed Gun Turret/EnemyTurret"), at("mission complete"));
}
