/*
 * Colour arithmetic for blending, tinting and printing. The operators treat alpha like the other
 * channels, so adding two opaque colours gives an alpha of 2 and multiplying by 0.5 halves the
 * alpha too. Only the t of Lerp is clamped, never a channel.
 */
#pragma once
// A colour of four float channels, nominally in [0, 1] (not clamped: tints and fades may overshoot).

#include <cmath>
#include <cstdint>
#include <ostream>

#include "engine/math/mathf.h"

namespace kv {

struct Rgba {
    // The default is opaque white, which leaves a colour unchanged when used as a tint.
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Rgba() = default;
    constexpr Rgba(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Rgba White() { return {1, 1, 1, 1}; }
    static constexpr Rgba Black() { return {0, 0, 0, 1}; }
    static constexpr Rgba Clear() { return {0, 0, 0, 0}; }
    static constexpr Rgba Red() { return {1, 0, 0, 1}; }
    static constexpr Rgba Green() { return {0, 1, 0, 1}; }
    static constexpr Rgba Blue() { return {0, 0, 1, 1}; }

    /// 0xRRGGBBAA, each byte over 255.
    static constexpr Rgba FromHex(uint32_t rgba) {
        // The highest byte is red and the lowest alpha: 0xFF800040 gives r = 1, g = 128/255 (about
        // 0.502), b = 0 and a = 64/255 (about 0.251).
        return {float((rgba >> 24) & 0xFFu) / 255.0f, float((rgba >> 16) & 0xFFu) / 255.0f,
                float((rgba >> 8) & 0xFFu) / 255.0f, float(rgba & 0xFFu) / 255.0f};
    }

    /// t is clamped to [0, 1].
    static constexpr Rgba Lerp(Rgba x, Rgba y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
    // A t outside [0, 1] runs past the ends: from 0 to 1 with t = 1.5 a channel becomes 1.5.
    static constexpr Rgba LerpUnclamped(Rgba x, Rgba y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }

    constexpr Rgba WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    constexpr Rgba operator+(Rgba o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Rgba operator-(Rgba o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    /// Component-wise (a tint).
    constexpr Rgba operator*(Rgba o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Rgba operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Rgba operator/(float s) const { return {r / s, g / s, b / s, a / s}; }

    /// Equal within a distance of 1e-4 over the four channels.
    constexpr bool operator==(Rgba o) const {
        // One step of an 8-bit channel, 1/255, squares to about 1.5e-5 and so still counts as
        // different. A NaN channel makes a colour unequal even to itself.
        const Rgba d = *this - o;
        return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-8f;
    }
    constexpr bool operator!=(Rgba o) const { return !(*this == o); }
};

constexpr Rgba operator*(float s, Rgba c) { return c * s; }

inline std::ostream& operator<<(std::ostream& os, Rgba c) {
    // The stream belongs to the caller, so its precision is put back after printing.
    const auto old = os.precision(5);
    os << "Rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
    os.precision(old);
    return os;
}

}  // namespace kv
