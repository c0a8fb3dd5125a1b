/*
 * Paints the leaving scene into a canvas and plays an exit action on that picture, chosen by the
 * transition. When the action is over, the curtain takes itself off its parent.
 */
#include "platform/engine/app/SceneCurtain.h"

#include "platform/engine/actions/Actions.h"
#include "platform/engine/scene/Canvas.h"

namespace engine {

namespace {

// Slides move the picture by one whole side of the scene, so that it ends just outside: on a scene
// 720 wide, SlideLeft moves it by -720.
Action* departure(Transition transition, float duration, Size scene)
{
    const auto slide = [duration](Vec2 offset) { return act::ease(Ease::CubicInOut, act::moveBy(duration, offset)); };
    switch (transition) {
    case Transition::Cut: return nullptr;
    case Transition::Fade:
        // The halves share the duration: 1 second gives 0.5 to darken and 0.5 to fade.
        return act::sequence({act::tintTo(duration / 2, colors::kBlack), act::fadeOut(duration / 2)});
    case Transition::CrossFade: return act::fadeOut(duration);
    case Transition::FlipX: return act::ease(Ease::SineIn, act::scaleTo(duration, 0, 1));
    case Transition::FlipY: return act::ease(Ease::SineIn, act::scaleTo(duration, 1, 0));
    case Transition::Zoom: return act::ease(Ease::BackIn, act::scaleTo(duration, 0));
    case Transition::Spin: return act::spawn({act::scaleTo(duration, 0), act::rotateBy(duration, 720)});
    case Transition::SlideLeft: return slide({-scene.width, 0});
    case Transition::SlideRight: return slide({scene.width, 0});
    case Transition::SlideUp: return slide({0, scene.height});
    case Transition::SlideDown: return slide({0, -scene.height});
    }
    return nullptr;
}

} // namespace

SceneCurtain::SceneCurtain(Scene& leaving, Transition transition, float duration)
{
    auto* picture = add<Canvas>(leaving.getSize());
    // Places the scene leaves unpainted show this black.
    picture->clear(colors::kBlack);
    picture->paint(leaving);
    picture->setPosition(leaving.getSize().center());
    picture->runAction(
        act::sequence({departure(transition, duration, leaving.getSize()), act::call([this] { removeFromParent(); })}));
}

} // namespace engine
