#pragma once
// AudioClip: a short mono sound held in memory as float samples in [-1, 1].

#include <string>
#include <vector>

namespace kv {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;

    double Seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};

}  // namespace kv
