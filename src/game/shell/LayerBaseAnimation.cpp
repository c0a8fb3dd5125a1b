/*
 * Plays the screen's timeline, reports the ends of animations and keeps touches out while a
 * blocking animation or delay runs. Starting or stopping playback first lifts the blocker of a
 * playBlocking still under way, whose callback is then dropped. closeAnimated builds on
 * playBlocking, while CallFuncAfterDelay uses an action and works without a timeline.
 */
#include "game/shell/LayerBase.h"

#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/timeline/Timeline.h"

#include <algorithm>

namespace {

// Shared by all screens, because their blockers also go on common layers, where an equal number
// would let one delay lift another's blocker.
int nextDelayBlocker = 0;

} // namespace

engine::Timeline* LayerBase::GetActionTimelineByName(std::string_view childName) const
{
    return GetActionTimelineByNode(findChild(childName));
}

engine::Timeline* LayerBase::GetActionTimelineByNode(engine::Node* node)
{
    return engine::verify(node) ? engine::Timeline::of(node) : nullptr;
}

void LayerBase::Play(const std::string& animation, bool loop)
{
    liftAnimationBlocker();
    if (m_timeline)
        m_timeline->play(animation, loop);
}

void LayerBase::Play(bool loop)
{
    Play(0, loop);
}

void LayerBase::Play(int startFrame, bool loop)
{
    if (m_timeline)
        Play(startFrame, m_timeline->getLastFrame(), loop);
}

void LayerBase::Play(int startFrame, int endFrame, bool loop)
{
    liftAnimationBlocker();
    if (m_timeline)
        m_timeline->playRange(startFrame, endFrame, loop);
}

void LayerBase::GoEndFrame(int framesBeforeEnd)
{
    // Counts back from the end of the played range, not of the whole timeline: with an end at 60,
    // 10 plays 50 to 60, and 100 is held at frame 0.
    if (m_timeline)
        Play(std::max(0, m_timeline->getPlayedRange().end - framesBeforeEnd), m_timeline->getPlayedRange().end, false);
}

void LayerBase::Stop()
{
    liftAnimationBlocker();
    if (m_timeline)
        m_timeline->stop();
}

void LayerBase::Pause()
{
    if (m_timeline)
        m_timeline->pause();
}

void LayerBase::Resume()
{
    if (m_timeline)
        m_timeline->resume();
}

void LayerBase::SetAnimSpeed(float factor)
{
    // Multiplies the speed read in init, so repeated calls do not build up: with 0.5 there, a
    // factor of 2 gives 1 every time. Zero or less counts as 1.
    if (m_timeline)
        m_timeline->setSpeed((factor > 0 ? factor : 1) * m_timelineSpeed);
}

void LayerBase::SetAnimationEndCallFunc(const std::string& animation, LayerBase* target,
                                        const std::string& callbackName)
{
    SetAnimationEndCallFunc(m_timeline, animation, target ? target : this, callbackName);
}

void LayerBase::SetAnimationEndCallFunc(engine::Timeline* timeline, const std::string& animation, LayerBase* target,
                                        const std::string& callbackName)
{
    if (!timeline || !engine::verify(target))
        return;
    // The closure holds a plain pointer, so the target must still exist when the animation ends.
    timeline->setOnAnimationEnd(
        animation, [target, name = callbackName.empty() ? animation : callbackName] { target->OnAniEnded(name); });
}

void LayerBase::playBlocking(const std::string& animation, Callback then)
{
    // Comes before m_blockingAnimation is set, since Play would otherwise lift the new blocker at
    // once.
    Play(animation);

    // An animation that is not there never ends, and must not lock the screen.
    if (!m_timeline || !m_timeline->hasAnimation(animation)) {
        if (then)
            then();
        return;
    }

    m_blockingAnimation = animation;
    SetTouchBlockerVisible(true, animation);
    m_timeline->setOnAnimationEnd(animation, [this, then = std::move(then)] {
        // Empty means that Stop or another Play has already lifted the blocker; `then` is not run
        // in that case.
        if (m_blockingAnimation.empty())
            return;
        liftAnimationBlocker();
        // The copy keeps the callback alive should it replace this end handler, and with it the
        // closure holding `then`.
        if (const Callback callback = then)
            callback();
    });
}

// Also when another animation takes over: the end of the blocking one will then never come.
void LayerBase::liftAnimationBlocker()
{
    if (!m_blockingAnimation.empty())
        SetTouchBlockerVisible(false, std::exchange(m_blockingAnimation, {}));
}

// Without a "close" animation the popup is hidden at once.
void LayerBase::closeAnimated(Callback then)
{
    playBlocking("close", [this, then = std::move(then)] {
        HidePopup(this, true);
        if (then)
            then();
    });
}

void LayerBase::CallFuncAfterDelay(Callback callback, float seconds, bool blockTouches)
{
    namespace act = engine::act;

    if (!blockTouches) {
        runAction(act::sequence({act::delay(seconds), act::call(std::move(callback))}));
        return;
    }

    const int blocker = nextDelayBlocker++;
    SetScreenTouchEnabled(true, blocker);
    // One action, so that a callback that stops this screen's actions still lifts the blocker.
    runAction(act::sequence({act::delay(seconds), act::call([this, blocker, callback = std::move(callback)] {
                                 if (callback)
                                     callback();
                                 // Lifted after the callback, so no touch slips in before its work
                                 // is done. This still uses the screen, so the callback must not
                                 // destroy it.
                                 SetScreenTouchEnabled(false, blocker);
                             })}));
}
