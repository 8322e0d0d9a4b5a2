#pragma once
// Components shared by the frame benchmarks.

#include "engine/core/component.h"
#include "engine/routines/routine.h"

namespace kv::bench {

/// Waits game time in a loop, and carries a value for a tween to animate.
class Waiter : public Component {
    KV_COMPONENT(Waiter)
public:
    Routine Loop(double seconds) {
        for (;;) {
            co_await WaitSeconds{seconds};
            ++openings;
        }
    }
    int openings = 0;
    float height = 0;
};

}  // namespace kv::bench
