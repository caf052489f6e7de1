// Mission recordings through their links: every frame comes back as it was given, and a link
// that cannot be replayed exactly is refused with its own line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input/MissionRecording.h"
#include "engine/input/ReplayCoder.h"
#include "engine/input/ReplayLink.h"

using namespace engine;

namespace {

struct Step {
    FrameSetting setting;
    FrameInput in;
    std::vector<ScriptEdit> editsBefore;
};

ReplayStart aStart() {
    ReplayStart s;
    s.scene = "rocketsScene2";
    s.random = {1, 0xffffffffffffffffull, 42, 7};
    s.clock.gameTime = 37.25;
    s.clock.realTime = 41.5;
    s.clock.accumulator = 0.013;
    s.clock.scale = 0.5f;
    s.clock.frame = 2490;
    s.screen = {844 * 3, 390 * 3};
    s.safeArea = {30, 0, 30, 12};
    s.reservedArea = {0, 0, 0, 150};
    s.dpi = 460;
    s.prefs = {{"cash", 12500}, {"Mission Unlocked", 3}, {"negative", -5}};
    return s;
}

FrameInput pointer(int finger, PointerPhase phase, Vec2 at) {
    FrameInput f;
    f.pointers.push_back({finger, phase, at});
    return f;
}

// Recordings a player makes: steady frames, changing frame times, drags in whole and
// fractional pixels, keys held across frames, presses, screen turns, suspensions, edits.
std::vector<std::vector<Step>> recordings() {
    std::vector<std::vector<Step>> all;
    all.push_back({});
    std::vector<Step> steady(600, Step{});
    all.push_back(steady);

    std::vector<Step> play;
    for (int i = 0; i < 240; ++i) {
        Step s;
        s.setting.dt = i % 7 == 0 ? 2.0 / 120 : 1.0 / 60;
        if (i == 10) s.in = pointer(0, PointerPhase::Began, {100, 620});
        if (i > 10 && i < 40)
            s.in = pointer(0, PointerPhase::Moved, {100.0f + float(i) * 3, 620.0f - float(i)});
        if (i == 40) s.in = pointer(0, PointerPhase::Ended, {220, 580});
        if (i == 50) s.in = pointer(1, PointerPhase::Began, {333.3333f, -2.5f}); // fractions, off screen
        if (i == 51) s.in = pointer(1, PointerPhase::Moved, {1e7f, 12.0625f});
        if (i == 52) s.in = pointer(1, PointerPhase::Cancelled, {-40000.75f, 0});
        if (i == 60) s.in.keysDown = {Key::Left}, s.in.keysHeld = {Key::Left};
        if (i > 60 && i < 90) s.in.keysHeld = {Key::Left};
        if (i == 90) s.in.keysUp = {Key::Left};
        if (i == 100) s.in.uiPresses = {{"Canvas/FireButton", true}};
        if (i == 101) s.in.uiPresses = {{"Canvas/FireButton", false}};
        if (i == 110) s.in.wheel = -2;
        if (i == 120) s.setting.screen = {390 * 3, 844 * 3};
        if (i >= 120 && i < 150) s.setting.suspended = true, s.setting.screen = {390 * 3, 844 * 3};
        if (i == 160) s.setting.reservedArea = {};
        if (i >= 160) s.setting.reservedArea = {}, s.setting.safeArea = {1, 2, 3, 4};
        if (i == 170) s.editsBefore = {{.kind = ScriptEdit::Kind::TimeScale, .amount = 0.25}};
        if (i == 171)
            s.editsBefore = {{.kind = ScriptEdit::Kind::Pref, .path = "cash", .prefValue = -7},
                             {.kind = ScriptEdit::Kind::Field,
                              .path = "Canvas/Power Slider",
                              .type = "UiSlider",
                              .field = "value",
                              .value = "0.5"}};
        if (i == 239) s.in.quitRequested = true;
        if (s.setting.screen == Vec2{1280, 720}) s.setting.screen = aStart().screen;
        if (i < 160) s.setting.safeArea = aStart().safeArea, s.setting.reservedArea = aStart().reservedArea;
        play.push_back(std::move(s));
    }
    all.push_back(std::move(play));

    // Ten minutes of aiming: a tap every twenty seconds, still frames between.
    std::vector<Step> patient(36000, Step{});
    for (std::size_t i = 0; i < patient.size(); ++i) {
        patient[i].setting.screen = aStart().screen;
        patient[i].setting.safeArea = aStart().safeArea;
        patient[i].setting.reservedArea = aStart().reservedArea;
        if (i % 1200 == 600) patient[i].in = pointer(0, PointerPhase::Began, {640, 360});
        if (i % 1200 == 601) patient[i].in = pointer(0, PointerPhase::Ended, {640, 360});
    }
    all.push_back(std::move(patient));
    return all;
}

Replay record(const std::vector<Step>& steps, MissionRecording& rec) {
    rec.begin(aStart());
    for (const Step& s : steps) {
        for (const ScriptEdit& e : s.editsBefore) rec.edit(e);
        rec.frame(s.setting, s.in);
    }
    Replay r{.kind = ShareKind::Replay, .build = "abc123-4f", .start = rec.start(), .frames = rec.frames()};
    r.score = {"rocketsScene2", true, 9, 73.5, 64, 2};
    return r;
}

TEST(ReplayLink, EveryFrameComesBackAsItWasGiven) {
    MissionRecording rec;
    for (const auto& steps : recordings()) {
        const Replay made = record(steps, rec);
        const std::string link = makeReplayLink(made, "https://salvo.example/play/#old");
        ASSERT_EQ(link.rfind("https://salvo.example/play/#r=", 0), 0u) << link.substr(0, 40);
        LinkReading read = readReplayLink(link, "abc123-4f");
        ASSERT_TRUE(read.replay) << read.error;
        EXPECT_EQ(*read.replay, made);

        ReplayFrames frames(read.replay->frames, read.replay->start);
        ReplayFrame f;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            ASSERT_TRUE(frames.next(f)) << "frame " << i << " of " << steps.size();
            const Step& s = steps[i];
            EXPECT_EQ(f.setting, s.setting) << "frame " << i;
            EXPECT_EQ(f.input.keysDown, s.in.keysDown) << "frame " << i;
            EXPECT_EQ(f.input.keysUp, s.in.keysUp);
            EXPECT_EQ(f.input.keysHeld, s.in.keysHeld) << "frame " << i;
            ASSERT_EQ(f.input.pointers.size(), s.in.pointers.size()) << "frame " << i;
            for (std::size_t p = 0; p < s.in.pointers.size(); ++p) {
                EXPECT_EQ(f.input.pointers[p].fingerId, s.in.pointers[p].fingerId);
                EXPECT_EQ(f.input.pointers[p].phase, s.in.pointers[p].phase);
                // Bit for bit: the replay must hit the same pixel.
                EXPECT_EQ(f.input.pointers[p].position, s.in.pointers[p].position) << "frame " << i;
            }
            ASSERT_EQ(f.input.uiPresses.size(), s.in.uiPresses.size());
            for (std::size_t p = 0; p < s.in.uiPresses.size(); ++p) {
                EXPECT_EQ(f.input.uiPresses[p].path, s.in.uiPresses[p].path);
                EXPECT_EQ(f.input.uiPresses[p].down, s.in.uiPresses[p].down);
            }
            EXPECT_EQ(f.input.wheel, s.in.wheel);
            EXPECT_EQ(f.input.quitRequested, s.in.quitRequested);
            ASSERT_EQ(f.edits.size(), s.editsBefore.size()) << "frame " << i;
            for (std::size_t e = 0; e < f.edits.size(); ++e) {
                EXPECT_EQ(f.edits[e].kind, s.editsBefore[e].kind);
                EXPECT_EQ(f.edits[e].amount, s.editsBefore[e].amount);
                EXPECT_EQ(f.edits[e].path, s.editsBefore[e].path);
                EXPECT_EQ(f.edits[e].value, s.editsBefore[e].value);
                EXPECT_EQ(f.edits[e].prefValue, s.editsBefore[e].prefValue);
            }
        }
        EXPECT_FALSE(frames.next(f));
        EXPECT_TRUE(frames.done());
    }
}

TEST(ReplayLink, ChallengeKindTravelsInTheFragment) {
    MissionRecording rec;
    Replay r = record(recordings()[1], rec);
    r.kind = ShareKind::Challenge;
    const std::string link = makeReplayLink(r, "https://salvo.example/");
    EXPECT_NE(link.find("/#c="), std::string::npos);
    for (const std::string& form :
         {link, link.substr(link.find('#')), link.substr(link.find('#') + 1) + "\n"}) {
        const LinkReading read = readReplayLink(form, "abc123-4f");
        ASSERT_TRUE(read.replay) << read.error;
        EXPECT_EQ(read.replay->kind, ShareKind::Challenge);
    }
}

TEST(ReplayLink, SteadyPlayMakesAShortLink) {
    // Ten minutes of frames with nothing new in them are a run, not ten minutes of bytes.
    MissionRecording rec;
    rec.begin(aStart());
    FrameSetting s{.dt = 1.0 / 60,
                   .screen = aStart().screen,
                   .safeArea = aStart().safeArea,
                   .reservedArea = aStart().reservedArea};
    for (int i = 0; i < 36000; ++i) rec.frame(s, {});
    EXPECT_LT(rec.frames().size(), 20u);
}

std::string linkOf(const Replay& r) {
    return makeReplayLink(r, "https://salvo.example/");
}

// A payload whose first byte (the format) is `format` and the rest as made.
std::string withFormat(const std::string& link, std::uint8_t format) {
    const auto at = link.find("#r=") + 3;
    auto bytes = *fromBase64Url(link.substr(at));
    bytes[0] = format;
    return link.substr(0, at) + toBase64Url(bytes);
}

TEST(ReplayLink, RefusesWhatItCannotReplayExactly) {
    MissionRecording rec;
    const Replay r = record(recordings()[2], rec);
    const std::string link = linkOf(r);
    const std::size_t payload = link.find("#r=") + 3;
    std::string damaged = link;
    damaged[payload + (link.size() - payload) / 2] ^= 1; // one letter changed: A<->B, a<->b, 0<->1
    std::string bad = link;
    bad[payload + 10] = '*';
    struct Case {
        const char* what;
        std::string link;
        std::string error;
    } cases[] = {
        {"a letter changed", damaged, linkerror::kDamaged},
        {"a letter no link has", bad, linkerror::kDamaged},
        {"cut in its middle", link.substr(0, payload + (link.size() - payload) / 2), linkerror::kTruncated},
        {"cut by one letter", link.substr(0, link.size() - 1), linkerror::kTruncated},
        {"cut inside its header", link.substr(0, payload + 3), linkerror::kTruncated},
        {"only its fragment's name", link.substr(0, payload), linkerror::kTruncated},
        {"a newer format", withFormat(link, kReplayFormat + 1), linkerror::kNewer},
        {"format 0, which no link has", withFormat(link, 0), linkerror::kDamaged},
        {"another build", link, linkerror::anotherBuild("abc123-4f")},
        {"too long", "#r=" + std::string(kMaxLinkChars + 1, 'A'), linkerror::kTooLong},
        {"no fragment", "https://salvo.example/", linkerror::kNotALink},
        {"another fragment", "https://salvo.example/#settings", linkerror::kNotALink},
    };
    for (const Case& c : cases) {
        const std::string build = std::string(c.what) == "another build" ? "def456-00" : "abc123-4f";
        const LinkReading read = readReplayLink(c.link, build);
        EXPECT_FALSE(read.replay) << c.what;
        EXPECT_EQ(read.error, c.error) << c.what;
    }
    // An empty build id reads any build's link (a tool that only looks inside).
    EXPECT_TRUE(readReplayLink(link, "").replay);
}

TEST(ReplayLink, AShortLinkCannotUnpackIntoAHugeReplay) {
    // A header claiming more than a replay may hold is refused before anything is unpacked.
    std::vector<std::uint8_t> bomb{kReplayFormat, 0x80, 0x80, 0x80, 0x80, 0x01, 4, 0, 0, 0, 0, 1, 2, 3, 4};
    EXPECT_EQ(readReplayLink("#r=" + toBase64Url(bomb), "").error, linkerror::kTooLong);
    // A link that unpacks to a replay with frames that do not read is damaged, not played.
    MissionRecording rec;
    Replay r = record(recordings()[2], rec);
    r.frames.push_back(0xee);
    EXPECT_EQ(readReplayLink(linkOf(r), "").error, linkerror::kDamaged);
    r.frames = {2, 0, 0, 0, 0, 0, 0, 0xf0, 0x7f, 18}; // a frame time of infinity
    EXPECT_EQ(readReplayLink(linkOf(r), "").error, linkerror::kDamaged);
    // A run of more frames than a recording holds: the replay would play for days.
    r.frames = {19, 2, 1, 0x80, 0x80, 0x80, 0x80, 0x01};
    EXPECT_EQ(readReplayLink(linkOf(r), "").error, linkerror::kDamaged);
    r.frames = {19, 2, 1, 100}; // a short run of the same: fine
    EXPECT_EQ(readReplayLink(linkOf(r), "").error, "");
}

TEST(ReplayCoder, RoundTripsAndNoticesACutStream) {
    std::vector<std::vector<std::uint8_t>> inputs = {{}, {0}, {255, 255, 255}};
    std::vector<std::uint8_t> noise(5000), text(5000);
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < noise.size(); ++i) {
        x = x * 1103515245 + 12345;
        noise[i] = std::uint8_t(x >> 16);
        text[i] = std::uint8_t("frame 1 dt 0.016 pointer 0 moved "[i % 33]);
    }
    inputs.push_back(noise);
    inputs.push_back(text);
    for (const auto& in : inputs) {
        const auto packed = replaycoder::compress(in);
        const auto back = replaycoder::decompress(packed, in.size());
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, in);
        EXPECT_FALSE(replaycoder::decompress(std::span(packed).first(packed.size() - 1), in.size()));
    }
    // Repetition packs well; noise grows by no more than a little.
    EXPECT_LT(replaycoder::compress(text).size(), text.size() / 8);
    EXPECT_LT(replaycoder::compress(noise).size(), noise.size() + noise.size() / 50);
}

TEST(MissionRecording, HoldsItsMinutesInTheRoomReservedAtTheStart) {
    MissionRecording rec;
    rec.begin(aStart());
    FrameSetting s{.dt = 1.0 / 60};
    long frames = 0;
    // A finger dragging every frame: the heaviest steady input there is.
    for (; !rec.full(); ++frames) {
        const Vec2 at{float(frames % 800) + 0.5f, float(frames % 300)};
        rec.frame(s, pointer(0, PointerPhase::Moved, at));
    }
    EXPECT_NEAR(double(frames) / 60, MissionRecording::kMaxSeconds, 1.0 / 60 + 1e-6);
    EXPECT_EQ(rec.frameCount(), frames - 1); // the frame that found it full is not kept
    // A mission that ran longer says so; the next mission records anew.
    rec.begin(aStart());
    EXPECT_FALSE(rec.full());
    EXPECT_EQ(rec.frameCount(), 0);
}

} // namespace
