// The benchmark program's entry: the library's own flags, plus two of ours, taken out before it sees them.
//   --warm-up-frames=N  caps every benchmark's warm-up (the smoke run in `make test` needs no steady state)
//   --counted-frames=N  after the warm-up, N frames for callgrind to count (scripts/bench-instructions)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/measure.h"

namespace {

/// The value of `--name=N` in `arg`, or false when `arg` is another flag; a bad number ends the program.
bool IntFlag(const char* arg, const char* name, int& out) {
    const size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
    char* end = nullptr;
    const long v = std::strtol(arg + n + 1, &end, 10);
    if (end == arg + n + 1 || *end != '\0' || v < 0 || v > 1'000'000) {
        std::fprintf(stderr, "korvessa-bench: %s wants a whole number from 0 to 1000000, not '%s'\n", name, arg + n + 1);
        std::exit(2);
    }
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    auto& options = kv::bench::Options();
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (IntFlag(argv[i], "--warm-up-frames", options.maxWarmUpFrames)) continue;
        if (IntFlag(argv[i], "--counted-frames", options.countedFrames)) continue;
        argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
