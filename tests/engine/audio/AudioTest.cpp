#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/sdl/SdlAudio.h"

using namespace engine;

namespace {

const SoundRef kClick{"sounds/click.wav"};
const SoundRef kMusic{"sounds/music_loop.wav"};

// Stops its object's source at creation, as the sound switches do when sound is off.
class TestSilencer : public Component {
public:
    void onCreate() override { object().getComponent<AudioSource>()->stop(); }
};
ENGINE_COMPONENT(TestSilencer) {}
void registerSilencer(ComponentRegistry& r) {
    ENGINE_REGISTER(r, TestSilencer);
}

EngineConfig gameConfig() {
    return EngineConfig{
        .seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets", .components = {registerSilencer}};
}

// ---- How a point is heard ----------------------------------------------------------------

TEST(SpatialMix, AngleIsClockwiseFromTheListenersForward) {
    struct Case {
        Vec3 point;
        float angle;
    };
    const Case cases[] = {
        {{0, 0, 5}, 0},    {{5, 0, 0}, 90}, {{0, 0, -5}, 180},
        {{-5, 0, 0}, 270}, {{5, 0, 5}, 45}, {{0, 5, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(spatialMix({}, Quat::identity(), c.point).angle, c.angle, 1e-3f) << c.angle;

    // A listener turned to face +x hears a point on +x straight ahead, one on +z to its left.
    Quat facingRight = Quat::euler(0, 90, 0);
    Vec3 at{10, 2, 0};
    EXPECT_NEAR(spatialMix(at, facingRight, at + Vec3{5, 0, 0}).angle, 0, 1e-3f);
    EXPECT_NEAR(spatialMix(at, facingRight, at + Vec3{0, 0, 5}).angle, 270, 1e-3f);
}

TEST(SpatialMix, GainIsFullNearThenFallsWithDistanceAndEndsAtTheFarDistance) {
    Rolloff r{.minDistance = 10, .maxDistance = 500};
    struct Case {
        float distance, gain;
    };
    const Case cases[] = {{0, 1}, {10, 1}, {20, 0.5f}, {100, 0.1f}, {500, 0.02f}, {500.5f, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(spatialMix({}, Quat::identity(), {0, 0, c.distance}, r).gain, c.gain, 1e-5f)
            << c.distance;
}

// ---- The audio system's state, on the null backend ----------------------------------------

TEST(NullAudio, VolumeIsKeptWithinZeroAndOne) {
    auto audio = makeNullAudio();
    EXPECT_EQ(audio->volume(), 1);
    for (auto [in, kept] : {std::pair{0.25f, 0.25f}, {-1.f, 0.f}, {3.f, 1.f}, {std::nanf(""), 0.f}}) {
        audio->setVolume(in);
        EXPECT_EQ(audio->volume(), kept) << in;
    }
}

TEST(NullAudio, PauseAndSuspensionAreSeparateSwitches) {
    auto audio = makeNullAudio();
    EXPECT_FALSE(audio->paused());
    audio->setPaused(true);
    audio->setSuspended(true);
    audio->setSuspended(false); // the window coming back does not lift the game's pause
    EXPECT_TRUE(audio->paused());
    audio->setPaused(false);
    EXPECT_FALSE(audio->paused());
    EXPECT_FALSE(audio->suspended());
}

TEST(NullAudio, OneShotIsHeardFromTheListenerAndOverAtOnce) {
    auto audio = makeNullAudio();
    audio->setListener({0, 1, -20}, Quat::identity());
    VoiceId v = audio->playOneShot(kClick, {0, 1, 0}, 0.5f);
    ASSERT_NE(v, 0u);
    EXPECT_FALSE(audio->isPlaying(v));
    ASSERT_EQ(audio->recentSounds().size(), 1u);
    const SoundPlay& s = audio->recentSounds().back();
    EXPECT_EQ(s.clip, kClick);
    EXPECT_EQ(s.params.volume, 0.5f);
    EXPECT_TRUE(s.params.positional);
    EXPECT_NEAR(s.mix.gain, 0.5f, 1e-5f); // 20 units away, full within 10
    EXPECT_NEAR(s.mix.angle, 0, 1e-3f);

    EXPECT_EQ(audio->playOneShot({}, {}, 1), 0u) << "no clip, no sound";
    EXPECT_EQ(audio->recentSounds().size(), 1u);
}

TEST(NullAudio, VoicesRunUntilStoppedAndFollowTheListener) {
    auto audio = makeNullAudio();
    VoiceId a = audio->play(kMusic, {.loop = true});
    VoiceId b = audio->play(kClick, {.positional = true, .point = {100, 0, 0}});
    EXPECT_NE(a, b);
    EXPECT_TRUE(audio->isPlaying(a));
    EXPECT_EQ(audio->voiceCount(), 2u);
    audio->stop(a);
    EXPECT_FALSE(audio->isPlaying(a));
    EXPECT_TRUE(audio->isPlaying(b));
    audio->stop(a); // twice is harmless
    audio->stop(0);
    EXPECT_EQ(audio->voiceCount(), 1u);
}

TEST(NullAudio, AVoiceThatStaysPutIsStillHeardAsTheListenerAndTheRolloffChange) {
    auto audio = makeNullAudio();
    audio->setRolloff({.minDistance = 10, .maxDistance = 500});
    VoiceId v = audio->play(kClick, {.loop = true, .positional = true, .point = {0, 0, 20}});
    EXPECT_NEAR(audio->mixOf(v).gain, 0.5f, 1e-5f);
    audio->setVoicePoint(v, {0, 0, 20}); // reported again where it was
    audio->setListener({0, 0, 10}, Quat::identity());
    EXPECT_NEAR(audio->mixOf(v).gain, 1, 1e-5f);
    audio->setListener({0, 0, 10}, Quat::identity()); // and the listener too
    audio->setRolloff({.minDistance = 5, .maxDistance = 500});
    EXPECT_NEAR(audio->mixOf(v).gain, 0.5f, 1e-5f);
    audio->setListener({0, 0, 10}, Quat::euler(0, 90, 0));
    EXPECT_NEAR(audio->mixOf(v).angle, 270, 1e-3f) << "ahead of a listener turned right is to its left";
}

TEST(NullAudio, RecentSoundsKeepOnlyTheLatest) {
    auto audio = makeNullAudio();
    VoiceId last = 0;
    for (std::size_t i = 0; i < AudioSystem::kRecentSounds + 10; ++i)
        last = audio->playOneShot(kClick, {}, 1);
    EXPECT_EQ(audio->recentSounds().size(), AudioSystem::kRecentSounds);
    EXPECT_EQ(audio->recentSounds().back().voice, last);
    EXPECT_EQ(audio->voiceCount(), 0u) << "finished one-shots are not kept";
}

// ---- Audio sources and the listener in a running engine ------------------------------------

class AudioSourceTest : public ::testing::Test {
protected:
    Engine e{gameConfig()};
    AudioSystem& audio = e.audio();

    AudioSource& source(SoundRef clip, bool loop = false) {
        SceneObject& o = e.world().createObject("Source");
        auto& s = o.addComponent<AudioSource>();
        s.clip = std::move(clip);
        s.loop = loop;
        return s;
    }
};

TEST_F(AudioSourceTest, PlayAndStop) {
    AudioSource& s = source(kMusic, true);
    EXPECT_FALSE(s.isPlaying());
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_TRUE(audio.recentSounds().back().params.loop);
    s.play(); // restarts: still one voice
    EXPECT_EQ(audio.voiceCount(), 1u);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio.voiceCount(), 0u);
}

TEST_F(AudioSourceTest, PlayOnStartGivesWayToAStopAtCreation) {
    AudioSource& plain = source(kMusic, true);
    plain.playOnStart = true;

    SceneObject& silenced = e.world().buildObject("Silenced");
    auto& quiet = silenced.addComponent<AudioSource>();
    quiet.clip = kMusic;
    quiet.playOnStart = true;
    silenced.addComponent<TestSilencer>();
    e.world().wake(silenced);

    EXPECT_FALSE(plain.isPlaying()) << "waits for the start";
    e.frame(1.0 / 60);
    EXPECT_TRUE(plain.isPlaying());
    EXPECT_FALSE(quiet.isPlaying());
}

TEST_F(AudioSourceTest, OneShotsScaleTheSourceVolumeAndStopWithIt) {
    AudioSource& s = source(kMusic, true);
    s.volume = 0.5f;
    s.playOneShot(kClick, 0.5f);
    EXPECT_FALSE(s.isPlaying()) << "a one-shot is not the source's clip";
    const SoundPlay& shot = audio.recentSounds().back();
    EXPECT_EQ(shot.clip, kClick);
    EXPECT_EQ(shot.params.volume, 0.25f);
    EXPECT_FALSE(shot.params.loop) << "a one-shot never loops, whatever the source";
    EXPECT_FALSE(shot.params.positional);
}

TEST_F(AudioSourceTest, DisablingOrDestroyingStopsAndADisabledSourceDoesNotStart) {
    AudioSource& s = source(kMusic, true);
    s.play();
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    s.play();
    EXPECT_FALSE(s.isPlaying());
    s.setEnabled(true);
    s.play();
    VoiceId v = audio.recentSounds().back().voice;
    e.world().destroy(s.object());
    e.frame(1.0 / 60);
    EXPECT_FALSE(audio.isPlaying(v));
}

TEST_F(AudioSourceTest, SpatialSourceIsHeardFromItsObjectAsItMoves) {
    SceneObject& cam = e.world().createObject("Camera");
    cam.transform().setPosition({0, 0, -10});
    cam.addComponent<AudioListener>();
    AudioSource& s = source(kMusic, true);
    s.spatial = true;
    s.transform().setPosition({0, 0, 10});
    s.play();
    EXPECT_NEAR(audio.recentSounds().back().mix.gain, 0.5f, 1e-5f) << "20 units in front";

    VoiceId v = audio.recentSounds().back().voice;

    // Moved to the listener's right; the voice follows after the late work.
    s.transform().setPosition({30, 0, -10});
    EXPECT_NEAR(audio.mixOf(v).gain, 0.5f, 1e-5f);
    e.frame(1.0 / 60);
    EXPECT_NEAR(audio.mixOf(v).angle, 90, 1e-3f);
    EXPECT_NEAR(audio.mixOf(v).gain, 1.0f / 3, 1e-5f);

    // The listener turning to face it brings it ahead.
    cam.transform().setEulerAngles({0, 90, 0});
    e.frame(1.0 / 60);
    EXPECT_NEAR(audio.mixOf(v).angle, 0, 1e-3f);
}

TEST_F(AudioSourceTest, ListenerFollowsItsObjectAndLeavesTheOriginWhenGone) {
    SceneObject& cam = e.world().createObject("Camera");
    cam.addComponent<AudioListener>();
    cam.transform().setPosition({3, 4, 5});
    cam.transform().setEulerAngles({0, 90, 0});
    e.frame(1.0 / 60);
    EXPECT_TRUE(approxEqual(audio.listenerPosition(), {3, 4, 5}));
    audio.playOneShot(kClick, {3, 4, 15}, 1);
    EXPECT_NEAR(audio.recentSounds().back().mix.angle, 270, 1e-3f) << "on the left of a listener facing +x";
    cam.setActive(false);
    EXPECT_TRUE(approxEqual(audio.listenerPosition(), {}));
}

// ---- The SDL_mixer backend (the silent dummy driver where there is no sound card) ----------

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No real device in tests, whatever the machine has.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string why;
        audio = openSdlAudio(std::string(SALVO_SOURCE_DIR) + "/assets", why);
        ASSERT_TRUE(audio) << why;
    }
    std::unique_ptr<AudioSystem> audio;
};

TEST_F(SdlAudioTest, PlaysStopsAndLoopsTheGamesClips) {
    VoiceId music = audio->play(kMusic, {.volume = 0.5f, .loop = true});
    VoiceId shot = audio->playOneShot(SoundRef{"sounds/explosion1.wav"}, {0, 0, 30}, 1);
    EXPECT_TRUE(audio->recentSounds().back().audible);
    EXPECT_TRUE(audio->isPlaying(music));
    EXPECT_TRUE(audio->isPlaying(shot));
    audio->stop(music);
    EXPECT_FALSE(audio->isPlaying(music));
    EXPECT_TRUE(audio->isPlaying(shot));
}

TEST_F(SdlAudioTest, PausedVoicesHoldAndStillCountAsPlaying) {
    audio->setPaused(true);
    VoiceId v = audio->play(kMusic, {.loop = true});
    EXPECT_TRUE(audio->isPlaying(v));
    audio->setVolume(0.3f);
    EXPECT_EQ(audio->volume(), 0.3f);
    audio->setPaused(false);
    EXPECT_TRUE(audio->isPlaying(v));
}

TEST_F(SdlAudioTest, AMissingClipIsSilentWithOneWarning) {
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        VoiceId v = audio->playOneShot(SoundRef{"sounds/none.wav"}, {}, 1);
        EXPECT_FALSE(audio->isPlaying(v));
        EXPECT_FALSE(audio->recentSounds().back().audible);
    }
    audio->playOneShot(SoundRef{"../outside.wav"}, {}, 1);
    int warnings = 0;
    for (const std::string& l : log.lines()) warnings += l.find("sounds/none.wav") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(log.contains("not a valid asset name"));
}

TEST_F(SdlAudioTest, ChannelsRunOutBeforeSoundsPileUp) {
    LogCapture log;
    int audible = 0;
    for (int i = 0; i < 40; ++i) audible += audio->isPlaying(audio->play(kMusic, {.loop = true}));
    EXPECT_EQ(audible, 32);
    EXPECT_TRUE(log.contains("channels busy"));
}

// The mixer belongs to the process: a second engine is refused it, says why, and runs silent
// (its null audio still keeps state), until the first lets it go.
TEST_F(SdlAudioTest, OneEngineAtATimeHoldsTheMixer) {
    Engine first, second;
    first.setAudio(std::move(audio));
    std::string why;
    auto refused = openSdlAudio(std::string(SALVO_SOURCE_DIR) + "/assets", why);
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(why.find("already open"), std::string::npos) << why;
    second.setAudio(std::move(refused));
    VoiceId v = second.audio().play(kMusic, {.loop = true});
    EXPECT_TRUE(second.audio().isPlaying(v)) << "the stand-in still keeps state";
    VoiceId mine = first.audio().play(kMusic, {.loop = true});
    EXPECT_TRUE(first.audio().isPlaying(mine));

    first.setAudio(nullptr);
    auto released = openSdlAudio(std::string(SALVO_SOURCE_DIR) + "/assets", why);
    ASSERT_NE(released, nullptr) << "the first engine let it go: " << why;
    second.setAudio(std::move(released));
    EXPECT_TRUE(second.audio().isPlaying(second.audio().play(kMusic, {.loop = true})));
}

} // namespace
