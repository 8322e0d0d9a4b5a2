#pragma once
// Contracts: KV_ASSERT states how the engine must be used ("Frame called from inside a frame"). A broken
// contract is a fault in the calling code, not in the data: it throws ContractViolation (a logic_error)
// naming the misuse and the place, which the runtime logs with the component it was calling, as for any
// failure of game code. Kept in release builds: each check is a branch on something already at hand.
// KV_DEBUG_ASSERT is for checks that cost real time; release builds leave them out. Bad files are not
// contracts: they throw AssetError naming the file and the field.

#include <stdexcept>
#include <string>

namespace kv {

class ContractViolation : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

[[noreturn]] void ContractFailed(const char* misuse, const char* file, int line);
[[noreturn]] void ContractFailed(const std::string& misuse, const char* file, int line);

}  // namespace kv

#define KV_ASSERT(condition, misuse)                                        \
    do {                                                                    \
        if (!(condition)) [[unlikely]]                                      \
            ::kv::ContractFailed((misuse), __FILE__, __LINE__);             \
    } while (false)

#ifdef NDEBUG
#define KV_DEBUG_ASSERT(condition, misuse) ((void)0)
#else
#define KV_DEBUG_ASSERT(condition, misuse) KV_ASSERT(condition, misuse)
#endif
