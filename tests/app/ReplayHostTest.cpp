// Missions played live, shared as links and watched from them: the replay ends where the
// battle did, the viewer's saved game is never touched, and a link that cannot be replayed
// exactly is refused with its own line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/BuildId.h"
#include "app/Host.h"
#include "app/Outputs.h"
#include "app/ReplayBand.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/ReplayLink.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/sqlite/SqlitePreferences.h"
#include "packs/ads/AdLayout.h"

namespace {

namespace fs = std::filesystem;

// From the boot through the menu and the store into mission 1, at changing frame times: taps,
// presses, a hold and a drag, two volleys, then SHARE.
constexpr const char* kLiveMission = R"(0 dt 0.0166666667
5.0 click Canvas/Main/Play
6.0 click Canvas/Panel/Buy
7.0 dt 0.02
8.0 click Canvas/Cards/Mission1
10.3 dt 0.0125
12.0 tap 640 300
12.5 hold HUD/Simple/TurnRight 0.667
13.2 dt 0.0333333333
13.5 click HUD/Power/Plus
14.0 click HUD/FireButton
15.0 dt 0.0166666667
16.0 drag 300 500 340 520 0.5
22.0 click HUD/FireButton
26.0 share
)";

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The dump without what a replay shows otherwise by design: no adverts (what the sender's did
// to the battle, suspending it and keeping a strip for a banner, is in the recording), so
// neither the advert services' state nor the advert manager the boot scene keeps across loads;
// and the game's SHARE buttons and their lines, which it hides while a replay is watched.
nlohmann::json battle(engine::Engine& e) {
    nlohmann::json j = nlohmann::json::parse(app::dumpText(e));
    j.erase("adverts");
    std::vector<std::string> hidden;
    std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& objects) {
        for (auto it = objects.begin(); it != objects.end();) {
            const auto& c = (*it)["components"];
            if (std::any_of(c.begin(), c.end(), [](const auto& x) { return x["type"] == "AdsManager"; })) {
                it = objects.erase(it);
                continue;
            }
            for (const auto& x : c)
                if (x["type"] == "ShareLinks")
                    for (const char* list : {"Buttons", "Lines"})
                        for (const auto& b : x["fields"][list]) hidden.push_back(b.get<std::string>());
            walk((*it)["children"]);
            ++it;
        }
    };
    walk(j["objects"]);
    std::function<void(nlohmann::json&)> blank = [&](nlohmann::json& objects) {
        for (auto& o : objects) {
            if (std::find(hidden.begin(), hidden.end(), o["path"].get<std::string>()) != hidden.end())
                o = {{"path", o["path"]}};
            else
                blank(o["children"]);
        }
    };
    blank(j["objects"]);
    return j;
}

// Where two dumps first differ, as a path and both values, short enough to read.
std::string firstDifference(const nlohmann::json& a, const nlohmann::json& b, const std::string& at = "") {
    if (a.type() != b.type() || a.size() != b.size() || (!a.is_structured() && a != b))
        return at + ": " + a.dump().substr(0, 200) + " vs " + b.dump().substr(0, 200);
    if (a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!b.contains(it.key()) || b[it.key()] != it.value())
                return b.contains(it.key()) ? firstDifference(it.value(), b[it.key()], at + "/" + it.key())
                                            : at + "/" + it.key() + ": missing";
    } else if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return firstDifference(a[i], b[i],
                                       a[i].is_object() && a[i].contains("path")
                                           ? a[i]["path"].get<std::string>()
                                           : at + "/" + std::to_string(i));
    }
    return {};
}

class ReplayHost : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/salvo-replayhost-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    // Plays kLiveMission; returns the link SHARE made, with the battle as it stood then.
    std::string playLive(nlohmann::json& end) {
        std::ofstream(path("live.txt")) << kLiveMission;
        app::Options o;
        o.headless = true;
        o.prefs = path("player.db");
        o.input = path("live.txt");
        o.seconds = 40;
        app::Host host(o, out_, err_);
        EXPECT_TRUE(host.start()) << err_.str();
        while (host.lastLink().empty() && host.frame()) {
        }
        EXPECT_EQ(host.engine().scenes().currentName(), "rocketsScene1");
        EXPECT_EQ(host.missionRecording().start().scene, "rocketsScene1");
        end = battle(host.engine());
        const std::string link = host.lastLink();
        host.stop();
        return link;
    }

    app::Options watching(const std::string& link) const {
        app::Options o;
        o.headless = true;
        o.prefs = path("viewer.db");
        o.replay = link;
        return o;
    }

    fs::path dir_;
    std::ostringstream out_, err_;
};

TEST_F(ReplayHost, ALiveMissionWatchedFromItsLinkEndsInTheSameBattle) {
    engine::LogCapture quiet;
    nlohmann::json live;
    const std::string link = playLive(live);
    ASSERT_EQ(link.rfind("http://localhost:8017/#r=", 0), 0u) << link.substr(0, 60);
    // Something happened in the battle: the recording is not just its start.
    EXPECT_GT(live["clock"]["frame"].get<int>(), 1000);

    // The viewer has a saved game of their own, which watching must leave as it is.
    {
        auto store = engine::openSqlitePreferences(path("viewer.db"));
        store->set("cash", 777);
    }
    const std::string viewerBefore = readAll(path("viewer.db"));

    app::Host host(watching(link), out_, err_);
    ASSERT_TRUE(host.start()) << err_.str();
    EXPECT_EQ(host.engine().sharing().session().kind, engine::SessionKind::Replay);
    EXPECT_EQ(host.engine().sharing().session().mission, "rocketsScene1");
    EXPECT_NE(host.engine().prefs().getInt("cash"), 777); // the sender's values, not the viewer's
    while (host.frame()) {
    }
    const nlohmann::json replayed = battle(host.engine());
    EXPECT_TRUE(replayed == live) << firstDifference(live, replayed);
    EXPECT_EQ(host.stop(), 0) << err_.str();
    EXPECT_EQ(readAll(path("viewer.db")), viewerBefore);
}

// A speed-up runs several recorded frames a frame; the frame that runs the last of them stops
// there, so the recording's end is seen (and dumped by the page) as it stands.
TEST_F(ReplayHost, AtASpeedUpTheRecordingsEndIsSeenAsItStands) {
    engine::LogCapture quiet;
    nlohmann::json live;
    const std::string link = playLive(live);
    for (int speed : {3, 4, 5, 7}) {
        app::Options o = watching(link);
        o.seconds = 1000; // the viewer goes on past the recording's end
        app::Host host(o, out_, err_);
        ASSERT_TRUE(host.start()) << err_.str();
        host.engine().sharing().setReplaySpeed(speed);
        bool seen = false;
        while (!seen && host.frame() && !host.band()->ended()) seen = host.linkPlayedOut();
        ASSERT_TRUE(seen) << "speed " << speed;
        const nlohmann::json replayed = battle(host.engine());
        EXPECT_TRUE(replayed == live) << "speed " << speed << ": " << firstDifference(live, replayed);
        host.frame();
        EXPECT_FALSE(host.linkPlayedOut()); // the game goes on from there
    }
}

TEST_F(ReplayHost, TryThisMissionPlaysItOnTheSameStartAgainstTheReplay) {
    engine::LogCapture quiet;
    nlohmann::json live;
    const std::string link = playLive(live);
    app::Options o = watching(link);
    o.seconds = 1000; // the viewer goes on past the recording's end
    app::Host host(o, out_, err_);
    ASSERT_TRUE(host.start()) << err_.str();
    ASSERT_TRUE(host.watchingLink());
    engine::Sharing& before = host.engine().sharing();
    // Doubled speed: two recorded frames a frame.
    before.setReplaySpeed(2);
    const auto frame0 = host.engine().clock().frame();
    host.frame();
    EXPECT_EQ(host.engine().clock().frame(), frame0 + 2);
    while (host.frame() && !host.band()->ended()) {
    }
    ASSERT_TRUE(host.band()->ended());
    host.engine().sharing().tryMission();
    ASSERT_TRUE(host.frame());
    EXPECT_FALSE(host.watchingLink());
    const engine::Session& s = host.engine().sharing().session();
    EXPECT_EQ(s.kind, engine::SessionKind::Challenge);
    EXPECT_EQ(s.mission, "rocketsScene1");
    ASSERT_TRUE(s.toBeat);
    EXPECT_EQ(s.toBeat->mission, "rocketsScene1");
    EXPECT_EQ(host.engine().scenes().currentName(), "rocketsScene1");
    // Started where the recording did, on the sender's preferences, in memory.
    engine::LinkReading read = engine::readReplayLink(link, app::buildId());
    ASSERT_TRUE(read.replay);
    EXPECT_EQ(host.engine().clock().state(), read.replay->start.clock);
    EXPECT_EQ(host.engine().random().state(), read.replay->start.random);
    host.stop();
}

TEST_F(ReplayHost, AChallengeIsPlayedFromTheSendersStartAndSentBack) {
    engine::LogCapture quiet;
    nlohmann::json live;
    const std::string link = playLive(live);
    engine::Replay sent = *engine::readReplayLink(link, app::buildId()).replay;
    sent.kind = engine::ShareKind::Challenge;
    sent.score = {"rocketsScene1", true, 7, 61.5, 80, 2};
    app::Options o = watching("");
    o.replay.clear();
    o.challenge = engine::makeReplayLink(sent, "https://x.example/");
    o.seconds = 5;
    app::Host host(o, out_, err_);
    ASSERT_TRUE(host.start()) << err_.str();
    // The friend plays: nothing of the sender's input is fed, and the result to beat is theirs.
    EXPECT_FALSE(host.watchingLink());
    const engine::Session& s = host.engine().sharing().session();
    EXPECT_EQ(s.kind, engine::SessionKind::Challenge);
    ASSERT_TRUE(s.toBeat);
    EXPECT_EQ(*s.toBeat, sent.score);
    EXPECT_EQ(host.engine().scenes().currentName(), "rocketsScene1");
    EXPECT_EQ(host.engine().random().state(), sent.start.random);
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(host.frame());
    // And sends their own back.
    const engine::ScoreCard mine{"rocketsScene1", true, 5, 40, 90, 3};
    host.engine().sharing().share({engine::ShareKind::Challenge, mine});
    host.frame();
    EXPECT_EQ(host.engine().sharing().outcome(), "Link printed");
    const engine::LinkReading back = engine::readReplayLink(host.lastLink(), app::buildId());
    ASSERT_TRUE(back.replay) << back.error;
    EXPECT_EQ(back.replay->kind, engine::ShareKind::Challenge);
    EXPECT_EQ(back.replay->score, mine);
    EXPECT_EQ(back.replay->start.scene, "rocketsScene1");
    host.stop();
}

TEST_F(ReplayHost, APausedReplayChangesNothingInTheBattle) {
    engine::LogCapture quiet;
    nlohmann::json live;
    const std::string link = playLive(live);
    app::Host host(watching(link), out_, err_);
    ASSERT_TRUE(host.start()) << err_.str();
    for (int i = 0; i < 200; ++i) host.frame();
    const nlohmann::json before = battle(host.engine());
    engine::FrameInput tap;
    const auto pause = app::ReplayBand::layout(host.engine()).pause;
    tap.pointers.push_back({0, engine::PointerPhase::Began, {pause.x + 2, pause.y + 2}});
    host.band()->viewerInput(host.engine(), tap);
    ASSERT_TRUE(host.band()->paused());
    for (int i = 0; i < 100; ++i) host.frame();
    EXPECT_EQ(battle(host.engine()), before);
    host.band()->viewerInput(host.engine(), tap);
    host.frame();
    EXPECT_NE(battle(host.engine()), before);
    host.stop();
}

TEST_F(ReplayHost, ALinkItCannotReplayExactlyIsRefusedWithItsLine) {
    engine::LogCapture quiet;
    nlohmann::json live;
    const std::string link = playLive(live);
    engine::Replay replay = *engine::readReplayLink(link, app::buildId()).replay;
    engine::Replay otherBuild = replay, otherMission = replay;
    otherBuild.build = "0123abcdef-00000000";
    otherMission.start.scene = "rocketsScene9";
    std::string damaged = link;
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
    std::ofstream(path("link.txt")) << link << "\n";
    const struct {
        std::string arg, error;
    } cases[] = {
        {damaged, engine::linkerror::kDamaged},
        {link.substr(0, link.size() - 20), engine::linkerror::kTruncated},
        {engine::makeReplayLink(otherBuild, "https://x.example/"),
         engine::linkerror::anotherBuild("0123abcdef-00000000")},
        {engine::makeReplayLink(otherMission, "https://x.example/"),
         engine::linkerror::noMission("rocketsScene9")},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        app::Host host(watching(c.arg), out, err);
        EXPECT_FALSE(host.start()) << c.error;
        EXPECT_EQ(host.status(), 2);
        EXPECT_EQ(err.str(), "salvo: " + c.error + "\n");
    }
    // A file holding the link plays it.
    app::Host fromFile(watching(path("link.txt")), out_, err_);
    ASSERT_TRUE(fromFile.start()) << err_.str();
    EXPECT_TRUE(fromFile.watchingLink());
    fromFile.stop();
}

TEST(ReplayBandLayout, ButtonsAreLargeEnoughInsideTheSafeAreaAndClearOfTheAdverts) {
    const struct {
        engine::Vec2 screen;
        float dpi;
        engine::SafeArea safe;
    } screens[] = {
        {{2532, 1170}, 460, {141, 0, 141, 63}}, // a phone on its side with a notch
        {{844, 390}, 153, {}},                  // the same phone's page at ratio 1
        {{1280, 720}, 96, {}},                  // a desktop window
        {{800, 480}, 0, {}},                    // a density nobody said
    };
    for (const auto& s : screens) {
        engine::Engine e(engine::EngineConfig{.screenSize = s.screen, .dpi = s.dpi});
        e.setSafeArea(s.safe);
        const app::ReplayBand::Layout l = app::ReplayBand::layout(e);
        const float mm = s.dpi > 0 ? s.dpi / 25.4f : 0;
        const engine::Rect inside{s.safe.left, s.safe.top, s.screen.x - s.safe.left - s.safe.right,
                                  s.screen.y - s.safe.top - s.safe.bottom};
        for (const engine::Rect& b : {l.pause, l.speed, l.tryMission}) {
            EXPECT_GE(b.height, app::ReplayBand::kButtonMillimetres * mm - 0.01f) << s.screen.x;
            EXPECT_GE(b.width, app::ReplayBand::kButtonMillimetres * mm - 0.01f) << s.screen.x;
            EXPECT_TRUE(inside.contains({b.x, b.y}) &&
                        inside.contains({b.x + b.width - 1, b.y + b.height - 1}))
                << s.screen.x;
            EXPECT_FALSE(b.overlaps(packs::adlayout::closeControl(s.screen, s.safe))) << s.screen.x;
            EXPECT_FALSE(b.overlaps(packs::adlayout::skipControl(s.screen, s.safe))) << s.screen.x;
        }
        EXPECT_FALSE(l.pause.overlaps(l.speed));
        EXPECT_FALSE(l.speed.overlaps(l.tryMission));
    }
}

} // namespace
