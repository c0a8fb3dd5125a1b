#pragma once

#include <cstdint>

namespace engine {

// Red, green and blue, eight bits each.
struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;

    constexpr Rgb() = default;
    constexpr Rgb(int r, int g, int b) : r(std::uint8_t(r)), g(std::uint8_t(g)), b(std::uint8_t(b)) {}
    static constexpr Rgb hex(std::uint32_t rrggbb) { return Rgb(rrggbb >> 16 & 255, rrggbb >> 8 & 255, rrggbb & 255); }
    constexpr bool operator==(const Rgb&) const = default;
};

// A colour with straight (not premultiplied) alpha.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr Rgba() = default;
    constexpr Rgba(int r, int g, int b, int a = 255) : Rgba(Rgb(r, g, b), a) {}
    constexpr Rgba(Rgb color, int a = 255) : r(color.r), g(color.g), b(color.b), a(std::uint8_t(a)) {}
    constexpr Rgb rgb() const { return {r, g, b}; }
    constexpr bool operator==(const Rgba&) const = default;

    // Multiplies channel by channel, as a tint does.
    constexpr Rgba operator*(Rgba tint) const
    {
        return {r * tint.r / 255, g * tint.g / 255, b * tint.b / 255, a * tint.a / 255};
    }
    constexpr Rgba lerp(Rgba to, float t) const
    {
        const auto mix = [t](int from, int until) { return int(float(from) + float(until - from) * t + 0.5f); };
        return {mix(r, to.r), mix(g, to.g), mix(b, to.b), mix(a, to.a)};
    }
};

namespace colors {
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGray{166, 166, 166};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kYellow{255, 255, 0};
} // namespace colors

// Opaque is for a picture with no see-through pixel: it replaces what lies beneath without blending, unless the node
// itself is made see-through.
enum class Blend : std::uint8_t { Normal, Additive, Opaque };

} // namespace engine
