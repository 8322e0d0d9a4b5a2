#pragma once
// The turn that brings a target abeam, kept for the last two rotations it was worked out from. A ship that
// has turned abeam can swap for ever between two rotations a float's step apart (the beam angle comes out
// one step either side of 0 in turn), and would otherwise work out the same two turns every frame.

#include "engine/math/quat.h"
#include "engine/math/same_bits.h"
#include "engine/math/vec3.h"

namespace GameCore::States {

class TurnMemo {
public:
    /// The turn from `from` by `beam` degrees about up, at most `maxDegrees` of it.
    static kv::Quat Work(kv::Quat from, float beam, float maxDegrees) {
        const kv::Quat goal = from * kv::Quat::AngleAxis(beam, kv::Vec3::Up());
        return kv::Quat::RotateTowards(from, goal, maxDegrees);
    }

    /// Work(from, beam, maxDegrees), bit for bit: what was kept when all three are the very same bits.
    kv::Quat Toward(kv::Quat from, float beam, float maxDegrees) {
        for (const Kept& k : kept_) {
            if (k.set && kv::SameBits(k.from, from) && kv::SameBits(k.beam, beam) &&
                kv::SameBits(k.maxDegrees, maxDegrees)) {
                return k.to;
            }
        }
        Kept& k = kept_[next_];
        next_ ^= 1;
        k = {from, Work(from, beam, maxDegrees), beam, maxDegrees, true};
        return k.to;
    }

private:
    struct Kept {
        kv::Quat from, to;
        float beam = 0, maxDegrees = 0;
        bool set = false;
    };
    Kept kept_[2];
    int next_ = 0;
};

}  // namespace GameCore::States
