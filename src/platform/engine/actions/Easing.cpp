#include "platform/engine/actions/Easing.h"

#include "platform/engine/scene/Geometry.h"

namespace engine {

namespace {

// Each curve is given as it eases in; the other two directions follow from that.
using Curve = float (*)(float);

float sine(float t)
{
    return 1 - std::cos(t * kPi / 2);
}
float quad(float t)
{
    return t * t;
}
float cubic(float t)
{
    return t * t * t;
}
float expo(float t)
{
    return std::exp2(10 * (t - 1));
}

float back(float t)
{
    constexpr float kOvershoot = 1.70158f; // ten percent
    return t * t * ((kOvershoot + 1) * t - kOvershoot);
}

float elastic(float t)
{
    constexpr float kPeriod = 0.3f;
    return expo(t) * std::cos((1 - t) * 2 * kPi / kPeriod);
}

// Arcs under the same gravity, each half as long as the next, ending in the half arc that reaches 1.
float bounce(float t)
{
    const float x = (1 - t) * 2.75f;
    const auto arc = [x](float middle, float halfWidth) { return halfWidth * halfWidth - quad(x - middle); };
    return x < 1 ? arc(0, 1) : x < 2 ? arc(1.5f, 0.5f) : x < 2.5f ? arc(2.25f, 0.25f) : arc(2.625f, 0.125f);
}

float out(Curve curve, float t)
{
    return 1 - curve(1 - t);
}
float inOut(Curve curve, float t)
{
    return t < 0.5f ? curve(2 * t) / 2 : 1 - curve(2 - 2 * t) / 2;
}

} // namespace

float applyEase(Ease ease, float t)
{
    if (t <= 0 || t >= 1)
        return t;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::SineIn: return sine(t);
    case Ease::SineOut: return out(sine, t);
    case Ease::SineInOut: return inOut(sine, t);
    case Ease::QuadIn: return quad(t);
    case Ease::QuadOut: return out(quad, t);
    case Ease::QuadInOut: return inOut(quad, t);
    case Ease::CubicIn: return cubic(t);
    case Ease::CubicOut: return out(cubic, t);
    case Ease::CubicInOut: return inOut(cubic, t);
    case Ease::ExpoIn: return expo(t);
    case Ease::ExpoOut: return out(expo, t);
    case Ease::BackIn: return back(t);
    case Ease::BackOut: return out(back, t);
    case Ease::BackInOut: return inOut(back, t);
    case Ease::ElasticOut: return out(elastic, t);
    case Ease::BounceOut: return out(bounce, t);
    }
    return t;
}

} // namespace engine
