#include <cstddef>
#include <new>
#include <vector>

#include "engine/routines/routine.h"

namespace kv::detail {
namespace {
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 64;  // frames up to 4 KiB are pooled

struct FreeNode {
    FreeNode* next;
};

// Routines start and end on the main thread; thread_local keeps a stray thread from corrupting it.
struct FramePool {
    FreeNode* heads[kClasses] = {};
    ~FramePool() {
        for (auto*& head : heads) {
            while (head) {
                FreeNode* n = head;
                head = head->next;
                ::operator delete(n);
            }
        }
    }
};
thread_local FramePool gPool;
}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
    std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls == 0 || cls > kClasses) return ::operator new(size);
    FreeNode*& head = gPool.heads[cls - 1];
    if (head) {
        FreeNode* n = head;
        head = n->next;
        return n;
    }
    return ::operator new(cls * kGranule);
}

void FreeRoutineFrame(void* p, std::size_t size) {
    std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls == 0 || cls > kClasses) {
        ::operator delete(p);
        return;
    }
    auto* n = static_cast<FreeNode*>(p);
    n->next = gPool.heads[cls - 1];
    gPool.heads[cls - 1] = n;
}

}  // namespace kv::detail
