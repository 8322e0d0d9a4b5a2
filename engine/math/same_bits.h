#pragma once
// Bit-for-bit equality, for values kept until what they were made of changes: a -0 for a 0 or another
// NaN counts as a change, so a kept value is always the very one a fresh sum would give.

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kv {

template <class T>
bool SameBits(const T& a, const T& b) {
    static_assert(std::is_trivially_copyable_v<T>, "only plain values are compared by their bytes");
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

inline bool SameBits(const float* a, const float* b, int n) {
    return std::memcmp(a, b, sizeof(float) * static_cast<size_t>(n)) == 0;
}

/// A float's bits (what std::bit_cast gives; the web build's library has no bit_cast).
inline uint32_t BitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

}  // namespace kv
