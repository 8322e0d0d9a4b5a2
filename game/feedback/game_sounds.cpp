#include "game/feedback/game_sounds.h"
#include "engine/core/placement.h"

#include <cmath>

#include "engine/services/audio.h"
#include "engine/services/sound_synth.h"

namespace GameCore {

using kv::SoundSynth;
using kv::Wave;

void GameSounds::Install() {
    // A gun: a sharp crack of bright noise over a low thump that falls in pitch.
    kv::Audio::AddClip(SoundSynth(0.45f)
                           .Noise(3500, 1.0f, 0.002f, 0.035f)
                           .Noise(700, 1.4f, 0.004f, 0.12f, 0, 7)
                           .Tone(Wave::Sine, 110, 42, 0.9f, 0.003f, 0.12f)
                           .Build("cannon_shot", 0.8f));
    // A ball into the sea: a hiss that opens and closes, with a low plop at its start.
    kv::Audio::AddClip(SoundSynth(0.6f)
                           .Noise(2400, 1.0f, 0.02f, 0.16f, 0, 3)
                           .Tone(Wave::Sine, 240, 90, 0.5f, 0.002f, 0.05f)
                           .Build("splash", 0.55f));
    // Timber struck: a short knock with a hollow ring.
    kv::Audio::AddClip(SoundSynth(0.3f)
                           .Noise(1800, 1.0f, 0.001f, 0.03f, 0, 11)
                           .Tone(Wave::Triangle, 190, 150, 0.8f, 0.001f, 0.07f)
                           .Build("hit", 0.75f));
    // A ship blowing up: a long dark roar.
    kv::Audio::AddClip(SoundSynth(1.4f)
                           .Noise(400, 1.6f, 0.01f, 0.45f, 0, 5)
                           .Noise(2000, 0.6f, 0.002f, 0.08f, 0, 9)
                           .Tone(Wave::Sine, 70, 30, 1.0f, 0.01f, 0.35f)
                           .Build("explosion", 0.95f));
    // Experience taken: two bright rising blips.
    kv::Audio::AddClip(SoundSynth(0.25f)
                           .Tone(Wave::Sine, 880, 1175, 0.7f, 0.004f, 0.05f)
                           .Tone(Wave::Sine, 1320, 1760, 0.6f, 0.004f, 0.07f, 0.07f)
                           .Build("pickup", 0.5f));
    // A level gained: a quick major arpeggio.
    kv::Audio::AddClip(SoundSynth(0.9f)
                           .Tone(Wave::Triangle, 523, 523, 0.7f, 0.005f, 0.18f)
                           .Tone(Wave::Triangle, 659, 659, 0.7f, 0.005f, 0.18f, 0.09f)
                           .Tone(Wave::Triangle, 784, 784, 0.7f, 0.005f, 0.2f, 0.18f)
                           .Tone(Wave::Triangle, 1047, 1047, 0.8f, 0.005f, 0.3f, 0.27f)
                           .Build("level_up", 0.6f));
    // A button: a soft short tick.
    kv::Audio::AddClip(SoundSynth(0.08f)
                           .Tone(Wave::Sine, 1400, 900, 0.8f, 0.001f, 0.02f)
                           .Build("click", 0.5f));
    // A skill taken: three quick rising chimes, brighter than the experience blips.
    kv::Audio::AddClip(SoundSynth(0.5f)
                           .Tone(Wave::Triangle, 660, 660, 0.6f, 0.003f, 0.08f)
                           .Tone(Wave::Triangle, 990, 990, 0.6f, 0.003f, 0.1f, 0.06f)
                           .Tone(Wave::Sine, 1320, 1320, 0.7f, 0.003f, 0.18f, 0.12f)
                           .Build("skill_pickup", 0.55f));
    // A missile leaving: a rushing hiss under a rising buzz.
    kv::Audio::AddClip(SoundSynth(0.7f)
                           .Noise(3000, 0.8f, 0.05f, 0.25f, 0, 19)
                           .Tone(Wave::Saw, 180, 520, 0.35f, 0.02f, 0.3f)
                           .Build("missile_launch", 0.6f));
    // A dash: a short gust of air and spray.
    kv::Audio::AddClip(SoundSynth(0.45f)
                           .Noise(1200, 1.0f, 0.06f, 0.12f, 0, 23)
                           .Noise(4000, 0.4f, 0.03f, 0.08f, 0, 29)
                           .Tone(Wave::Sine, 300, 160, 0.3f, 0.01f, 0.1f)
                           .Build("dash", 0.6f));
    // A mine into the water: a low plop.
    kv::Audio::AddClip(SoundSynth(0.35f)
                           .Tone(Wave::Sine, 420, 140, 1.0f, 0.002f, 0.06f)
                           .Noise(1500, 0.5f, 0.005f, 0.05f, 0, 17)
                           .Build("mine_drop", 0.5f));
}

namespace {

float Hz(int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); }

kv::AudioClip BuildSeaTune() {
    constexpr float kLoop = 16;  // four chords of four slow beats
    constexpr float kTail = 4;   // what rings past the end, folded back onto the start
    constexpr int kRate = 16000;
    SoundSynth synth(kLoop + kTail, kRate);
    struct Chord {
        int root, third, fifth;
        int melody[2];
    };
    // D minor, B flat, F, C: a slow swell and fall, as the sea.
    const Chord chords[4] = {{50, 53, 57, {69, 72}}, {46, 50, 53, {70, 65}}, {53, 57, 60, {69, 72}}, {48, 52, 55, {67, 64}}};
    for (int c = 0; c < 4; ++c) {
        const Chord& k = chords[c];
        const float at = 4.0f * static_cast<float>(c);
        for (float beat : {0.0f, 2.0f}) synth.Tone(Wave::Sine, Hz(k.root - 12), Hz(k.root - 12), 0.55f, 0.25f, 1.2f, at + beat);
        for (int note : {k.root, k.third, k.fifth}) synth.Tone(Wave::Triangle, Hz(note), Hz(note), 0.12f, 0.9f, 1.0f, at);
        const int arp[8] = {k.root, k.third, k.fifth, k.root + 12, k.fifth, k.third, k.root + 12, k.fifth};
        for (int i = 0; i < 8; ++i) {
            synth.Tone(Wave::Sine, Hz(arp[i] + 12), Hz(arp[i] + 12), 0.2f, 0.01f, 0.35f, at + 0.5f * static_cast<float>(i));
        }
        for (int i = 0; i < 2; ++i) {
            synth.Tone(Wave::Triangle, Hz(k.melody[i]), Hz(k.melody[i]), 0.16f, 0.06f, 0.6f, at + 2.0f * static_cast<float>(i) + 0.25f);
        }
    }
    // The surf: two long swells of soft noise.
    synth.Noise(450, 0.35f, 3.0f, 1.6f, 0.5f, 41).Noise(450, 0.35f, 3.0f, 1.6f, 8.5f, 43);
    kv::AudioClip clip = synth.Build("sea_tune", 0.5f);
    const size_t loop = static_cast<size_t>(kLoop * kRate);
    for (size_t i = loop; i < clip.samples.size(); ++i) clip.samples[i - loop] += clip.samples[i];
    clip.samples.resize(loop);
    return clip;
}

}  // namespace

kv::AudioClip GameSounds::MakeSeaTune() { return BuildSeaTune(); }

void GameSounds::InstallMusic() {
    static const kv::AudioClip tune = BuildSeaTune();
    if (!kv::Audio::Clip(tune.name)) kv::Audio::AddClip(tune);
}

void GameSounds::StartMusic() {
    InstallMusic();
    kv::Audio::PlayMusic("sea_tune", kMusicVolume);
}

}  // namespace GameCore
