#pragma once
// Stat: one authored ship statistic, held by value inside a stat asset.

#include "engine/core/schema.h"

namespace GameCore::LevelSystem {

class Stat {
public:
    template <class S>
    static void Describe(S& s) {
        s.Field("baseValue", &Stat::baseValue);
    }

    Stat() = default;
    Stat(const Stat&) = default;
    Stat& operator=(const Stat&) = default;
    virtual ~Stat() = default;

    virtual float GetValue() const { return baseValue; }

protected:
    float baseValue = 0;
};

}  // namespace GameCore::LevelSystem
