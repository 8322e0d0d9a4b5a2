// Start-up cost of the game's sound: the effects and the sea tune are synthesised when the game starts.

#include <benchmark/benchmark.h>

#include "engine/services/audio.h"
#include "game/feedback/game_sounds.h"

namespace {

void SoundsEffects(benchmark::State& state) {
    for (auto _ : state) GameCore::GameSounds::Install();
    kv::Audio::ResetForTests();
}
BENCHMARK(SoundsEffects)->Name("Sounds/Effects")->Unit(benchmark::kMillisecond);

void SoundsSeaTune(benchmark::State& state) {
    for (auto _ : state) {
        kv::AudioClip tune = GameCore::GameSounds::MakeSeaTune();
        benchmark::DoNotOptimize(tune.samples.data());
    }
}
BENCHMARK(SoundsSeaTune)->Name("Sounds/SeaTune")->Unit(benchmark::kMillisecond);

}  // namespace
