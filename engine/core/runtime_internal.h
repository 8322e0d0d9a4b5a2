#pragma once
// Shared by the runtime's files (lifecycle, frame, spawning). Engine use only.

#include "engine/core/runtime.h"

namespace kv {

namespace runtime_detail {
extern Runtime* gCurrent;

// Execution order of the type first, then creation order.
inline bool PassOrder(const Component* a, const Component* b) {
    int oa = a->Type().executionOrder, ob = b->Type().executionOrder;
    if (oa != ob) return oa < ob;
    return a->CreationSequence() < b->CreationSequence();
}

}  // namespace runtime_detail

// Memory of destroyed objects is freed only when no engine operation is on the stack, so that a
// lifecycle call may destroy anything without pulling memory from under the loops that called it.
class Runtime::Operation {
public:
    explicit Operation(Runtime& r) : r_(r) { ++r_.depth_; }
    ~Operation() {
        if (--r_.depth_ == 0 && !r_.inFrame_) r_.CollectGarbage();
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

private:
    Runtime& r_;
};

}  // namespace kv
