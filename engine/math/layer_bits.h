#pragma once
// A set of the 32 physics layers, as one bit per layer.

#include <cstdint>
#include <ostream>

namespace kv {

struct LayerBits {
    uint32_t value = 0;

    /// The set holding only layer; empty for a layer outside 0..31.
    static constexpr LayerBits Of(int layer) {
        return {layer >= 0 && layer < 32 ? uint32_t{1} << layer : 0u};
    }
    static constexpr LayerBits All() { return {0xFFFFFFFFu}; }
    static constexpr LayerBits None() { return {0u}; }

    /// False for a layer outside 0..31.
    constexpr bool Contains(int layer) const { return (value & Of(layer).value) != 0; }
    constexpr LayerBits With(int layer) const { return {value | Of(layer).value}; }
    constexpr LayerBits Without(int layer) const { return {value & ~Of(layer).value}; }
    constexpr bool Empty() const { return value == 0; }
    /// True when the two sets share a layer.
    constexpr bool Overlaps(LayerBits o) const { return (value & o.value) != 0; }

    constexpr LayerBits operator|(LayerBits o) const { return {value | o.value}; }
    constexpr LayerBits operator&(LayerBits o) const { return {value & o.value}; }
    constexpr LayerBits operator~() const { return {~value}; }
    constexpr bool operator==(const LayerBits&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, LayerBits bits) {
    const auto flags = os.flags();
    os << "LayerBits(0x" << std::hex << bits.value << ')';
    os.flags(flags);
    return os;
}

}  // namespace kv
