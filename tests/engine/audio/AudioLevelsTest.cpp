// The two player levels under the global volume: music voices on one, everything else on the
// other, for what plays now and what starts later.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "engine/audio/Audio.h"

using namespace engine;

namespace {

TEST(AudioLevels, MusicAndSoundVoicesFollowTheirOwnLevel) {
    std::unique_ptr<AudioSystem> a = makeNullAudio();
    const VoiceId music =
        a->play(SoundRef{"sounds/music_loop.wav"}, {.volume = 0.5f, .music = true, .loop = true});
    const VoiceId hum = a->play(SoundRef{"sounds/engine_hum.wav"}, {.volume = 0.8f, .loop = true});
    EXPECT_FLOAT_EQ(a->levelOf(music), 0.5f);
    EXPECT_FLOAT_EQ(a->levelOf(hum), 0.8f);

    a->setMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(a->levelOf(music), 0.25f) << "a playing voice follows at once";
    EXPECT_FLOAT_EQ(a->levelOf(hum), 0.8f);
    a->setSoundVolume(0.25f);
    EXPECT_FLOAT_EQ(a->levelOf(hum), 0.2f);
    EXPECT_FLOAT_EQ(a->levelOf(music), 0.25f);
    EXPECT_FLOAT_EQ(a->volume(), 1) << "the global volume is the switches' own";

    const VoiceId later = a->play(SoundRef{"sounds/launch.wav"}, {.volume = 1, .loop = true});
    EXPECT_FLOAT_EQ(a->levelOf(later), 0.25f) << "and so does a voice started later";
    a->stop(later);
    EXPECT_FLOAT_EQ(a->levelOf(later), 0) << "a stopped voice is heard at nothing";
}

TEST(AudioLevels, LevelsStayWithinZeroAndOne) {
    std::unique_ptr<AudioSystem> a = makeNullAudio();
    struct Case {
        float set, got;
    } cases[] = {{1.5f, 1}, {-0.2f, 0}, {0.3f, 0.3f}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        a->setSoundVolume(c.set);
        a->setMusicVolume(c.set);
        EXPECT_FLOAT_EQ(a->soundVolume(), c.got) << c.set;
        EXPECT_FLOAT_EQ(a->musicVolume(), c.got) << c.set;
    }
}

} // namespace
