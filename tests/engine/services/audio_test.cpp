// Sound: the mixer's voices, pitch and limiting; the Audio front's checks and mute; the synthesiser.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/audio.h"
#include "engine/services/audio_mixer.h"
#include "engine/services/sound_synth.h"

namespace {

using kv::Audio;
using kv::AudioClip;
using kv::AudioMixer;

// The default rate equals that of the mixers below, so at pitch 1 one sample lasts one frame and
// lengths can be read straight as frames.
std::shared_ptr<const AudioClip> Constant(int samples, float value, int rate = 1000) {
    return std::make_shared<const AudioClip>(AudioClip{"c", rate, std::vector<float>(static_cast<size_t>(samples), value)});
}

/// Frames until the mixer falls silent, mixing `block` frames at a time.
int FramesPlayed(AudioMixer& m, int block = 10) {
    // Two floats per frame, left and right in turn. Tests that read `out[2 * n]` look at the left
    // side of frame n.
    std::vector<float> out(static_cast<size_t>(block) * 2);
    int frames = 0;
    // The upper bound ends the loop even if a voice never does. The result grows by whole blocks,
    // so an expected length must be a multiple of `block`.
    while (m.Playing() > 0 && frames < 100000) {
        m.Mix(out.data(), block);
        frames += block;
    }
    return frames;
}

TEST(AudioMixer, PitchScalesTheLengthAndTheClipRateIsResampled) {
    struct Case {
        float pitch;
        int clipRate;
        int frames;
    };
    // Frames are samples times mixer rate, divided by clip rate times pitch. The last case gives
    // 100 * 1000 / (500 * 1) = 200, as long as playing at half pitch.
    for (const Case c : {Case{1, 1000, 100}, Case{2, 1000, 50}, Case{0.5f, 1000, 200}, Case{1, 500, 200}}) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << ", clip at " << c.clipRate);
        AudioMixer m(1000);
        m.Start(Constant(100, 0.1f, c.clipRate), 1, c.pitch);
        EXPECT_EQ(FramesPlayed(m), c.frames);
    }
}

TEST(AudioMixer, ManyLoudVoicesAreCappedAndStayWithinFullScale) {
    AudioMixer m(1000);
    // Ten starts more than there are voices, each at 0.9, so the plain sum lies far above 1. The
    // samples must come out near full scale without passing it.
    for (int i = 0; i < AudioMixer::kVoices + 10; ++i) m.Start(Constant(1000, 0.9f), 1, 1);
    EXPECT_EQ(m.Playing(), AudioMixer::kVoices);
    std::vector<float> out(200);
    m.Mix(out.data(), 100);
    for (float s : out) {
        EXPECT_LE(std::fabs(s), 1.0f);
        EXPECT_GT(s, 0.9f) << "loud, but limited";
    }
    EXPECT_FLOAT_EQ(out[0], out[1]) << "a mono clip plays on both sides";

    AudioMixer quiet(1000);
    // Filled with ones beforehand: an idle mixer has to overwrite the buffer with silence, not
    // leave it or add to it.
    std::vector<float> silence(20, 1.0f);
    quiet.Mix(silence.data(), 10);
    EXPECT_TRUE(std::all_of(silence.begin(), silence.end(), [](float s) { return s == 0; }));
}

TEST(AudioMixer, ANewSoundReplacesTheOldestWhenEveryVoiceIsBusy) {
    AudioMixer m(1000);
    m.Start(Constant(50, 0.5f), 1, 1);  // the oldest, and the shortest
    for (int i = 1; i < AudioMixer::kVoices; ++i) m.Start(Constant(1000, 0.5f), 1, 1);
    m.Start(Constant(1000, 0.5f), 1, 1);  // takes the first voice
    std::vector<float> out(200);
    // 100 frames are twice the short clip's length and a tenth of the others'. Had the last sound
    // been dropped or taken another voice, the short clip would have ended and one voice fewer
    // would be playing.
    m.Mix(out.data(), 100);
    EXPECT_EQ(m.Playing(), AudioMixer::kVoices) << "the short clip was replaced, so no voice ended at 50 frames";
}

TEST(AudioMixer, MusicLoopsUnderTheVoicesAndGlidesToANewVolume) {
    AudioMixer m(1000);
    // A ramp of 100 samples, so the value read back tells where the loop is.
    std::vector<float> ramp(100);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 1000.0f;
    auto tune = std::make_shared<const AudioClip>(AudioClip{"tune", 1000, ramp});
    m.SetMusic(tune, 1);
    std::vector<float> out(2 * 1000);
    m.Mix(out.data(), 1000);  // a second: ten times round, fading in over the first fifth
    EXPECT_EQ(m.Playing(), 0) << "music takes no voice";
    EXPECT_GT(out[2 * 10], 0.0f);
    // Frame 10 reads 0.010 from the ramp. The expected level is tanh of the sample times 0.7, and
    // the bound allows a fifth of it, as the fade has covered only 10 of about 200 frames.
    EXPECT_LT(out[2 * 10], std::tanh(0.010f * 0.7f) * 0.2f) << "the fade-in has begun";
    // Frame 950 is 50 into the tenth round, where the ramp holds 0.050. A loop of any other length
    // would give another value.
    EXPECT_NEAR(out[2 * 950], std::tanh(0.050f * 0.7f), 1e-6f) << "looped round, at full volume";
    m.SetMusic(tune, 0);  // the same clip: only the volume moves, gliding down
    m.Mix(out.data(), 1000);
    // The last mix ended on a full round, so frame 55 reads 0.055. Frame 0 would prove nothing,
    // since the ramp itself is zero there.
    EXPECT_GT(std::fabs(out[2 * 55]), 0.0f) << "no sudden silence";
    // The ramp holds 0.099 at this frame, so an exact zero can come only from the volume.
    EXPECT_EQ(out[2 * 999], 0.0f) << "silent once the glide is over";
    m.SetMusic(nullptr, 1);
    m.Start(Constant(10, 0.5f), 1, 1);
    m.Mix(out.data(), 20);
    // The voice lasts 10 frames, so at frame 15 anything heard would have to be music.
    EXPECT_NEAR(out[2 * 15], 0, 1e-7f) << "stopped: only the voice played, and it is over";
}

// Audio keeps its state in static members, so each test resets it before and after. The recorder
// stands in for a device and notes what reaches it.
struct AudioFront : ::testing::Test {
    void SetUp() override {
        Audio::ResetForTests();
        recorder = std::make_shared<kv::AudioRecorder>();
        Audio::SetBackend(recorder);
        Audio::AddClip({"shot", 1000, std::vector<float>(10, 0.5f)});
    }
    void TearDown() override { Audio::ResetForTests(); }
    std::shared_ptr<kv::AudioRecorder> recorder;
    kv::LogCapture log;
};

TEST_F(AudioFront, PlaysKnownClipsWarnsOnceForUnknownOnesAndMendsBadPitch) {
    EXPECT_TRUE(Audio::Play("shot", 0.5f, 1.2f));
    EXPECT_FALSE(Audio::Play("missing"));
    EXPECT_FALSE(Audio::Play("missing"));
    // A negative volume and a pitch that is not a number do not stop the sound: both reach the
    // device as 1.
    EXPECT_TRUE(Audio::Play("shot", -1, std::nanf("")));
    ASSERT_EQ(recorder->started.size(), 2u);
    EXPECT_FLOAT_EQ(recorder->started[0].pitch, 1.2f);
    EXPECT_FLOAT_EQ(recorder->started[1].volume, 1);
    EXPECT_FLOAT_EQ(recorder->started[1].pitch, 1);
    // Two failed calls for the same name leave one warning, so a sound asked for every frame
    // cannot flood the log.
    EXPECT_EQ(log.Count(kv::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(kv::LogLevel::Warning, {"missing"}));
}

TEST_F(AudioFront, MutedOrWithoutADeviceEveryCallStillRunsAndNothingPlays) {
    Audio::SetMuted(true);
    EXPECT_FALSE(Audio::Play("shot"));
    // Unmuted before the device is taken away, so the second refusal has the missing device as its
    // only cause. Both calls still count as requests.
    Audio::SetMuted(false);
    Audio::SetBackend(nullptr);
    EXPECT_FALSE(Audio::Play("shot"));
    EXPECT_EQ(Audio::Requests(), 2u);
    EXPECT_TRUE(recorder->started.empty());
}

TEST_F(AudioFront, ClipsWithoutANameOrSamplesAreRefused) {
    EXPECT_THROW(Audio::AddClip({"", 1000, {0.1f}}), std::invalid_argument);
    EXPECT_THROW(Audio::AddClip({"empty", 1000, {}}), std::invalid_argument);
    EXPECT_THROW(Audio::AddClip({"rate", 0, {0.1f}}), std::invalid_argument);
    // Only the clip from SetUp is there: a refused clip leaves nothing behind.
    EXPECT_EQ(Audio::ClipCount(), 1u);
}

TEST_F(AudioFront, MusicFollowsItsSwitchTheDuckAndANewDevice) {
    Audio::AddClip({"tune", 1000, std::vector<float>(100, 0.2f)});
    Audio::PlayMusic("tune", 0.6f);
    EXPECT_EQ(recorder->music, "tune");
    EXPECT_FLOAT_EQ(recorder->musicVolume, 0.6f);
    struct Step {
        const char* what;
        bool musicOn, ducked, muted;
        float volume;
    };
    // Ducking plays a third of the volume asked for, 0.6 / 3 = 0.2. Music off and mute each win
    // over it with 0. Every row sets all three switches, so no row leans on the one before.
    const Step steps[] = {
        {"ducked while paused", true, true, false, 0.2f},
        {"back up", true, false, false, 0.6f},
        {"music off", false, false, false, 0},
        {"off and ducked stays silent", false, true, false, 0},
        {"on again, still ducked", true, true, false, 0.2f},
        {"muted", true, false, true, 0},
    };
    for (const Step& s : steps) {
        Audio::SetMusicOn(s.musicOn);
        Audio::SetMusicDucked(s.ducked);
        Audio::SetMuted(s.muted);
        EXPECT_NEAR(recorder->musicVolume, s.volume, 1e-6f) << s.what;
        EXPECT_NEAR(Audio::MusicVolume(), s.volume, 1e-6f) << s.what;
        // Silence is made through the volume alone. The device keeps its tune, so the music can go
        // on from where it is instead of starting over.
        EXPECT_EQ(recorder->music, "tune") << s.what << ": the loop keeps its place";
    }
    Audio::SetMuted(false);
    Audio::SetMusicDucked(false);
    auto later = std::make_shared<kv::AudioRecorder>();
    Audio::SetBackend(later);
    EXPECT_EQ(later->music, "tune") << "a device opened later takes the music up";
    EXPECT_FLOAT_EQ(later->musicVolume, 0.6f);
    Audio::PlayMusic("no such tune", 1);
    // An unknown name warns and leaves the running music as it was.
    EXPECT_EQ(later->music, "tune");
    EXPECT_TRUE(log.Contains(kv::LogLevel::Warning, {"no such tune"}));
}

TEST_F(AudioFront, WithTheSoundSwitchedOffNoEffectPlaysAndTheMusicGoesOn) {
    Audio::AddClip({"tune", 1000, std::vector<float>(100, 0.2f)});
    Audio::PlayMusic("tune", 0.5f);
    Audio::SetEffectsOn(false);
    EXPECT_FALSE(Audio::Play("shot"));
    EXPECT_TRUE(recorder->started.empty());
    // This is the difference from muting, which brings the music to 0 as well: the effects switch
    // leaves its volume alone.
    EXPECT_FLOAT_EQ(recorder->musicVolume, 0.5f);
    Audio::SetEffectsOn(true);
    EXPECT_TRUE(Audio::Play("shot"));
}

TEST(SoundSynth, BuildsTheSameClipEveryTimeAtItsPeakAndEndingInSilence) {
    // Builds from scratch on each call, so equal samples show that the noise, too, comes out the
    // same each time.
    auto make = [] {
        return kv::SoundSynth(0.3f, 8000)
            .Noise(900, 1, 0.01f, 0.05f)
            .Tone(kv::Wave::Square, 200, 100, 0.5f, 0.002f, 0.1f, 0.05f)
            .Build("x", 0.8f);
    };
    const AudioClip a = make(), b = make();
    EXPECT_EQ(a.samples, b.samples);
    // 0.3 s at 8000 samples a second.
    EXPECT_EQ(a.samples.size(), 2400u);
    float peak = 0;
    for (float s : a.samples) peak = std::max(peak, std::fabs(s));
    // The loudest sample, of either sign, must match the 0.8 given to Build, whatever the noise
    // and the tone add up to.
    EXPECT_NEAR(peak, 0.8f, 1e-4f);
    EXPECT_FLOAT_EQ(a.samples.back(), 0) << "no click at the end";
}

}  // namespace
