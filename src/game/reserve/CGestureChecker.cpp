/*
 * Collects the positions of one touch and decides at its end whether they form a swipe in one of
 * four directions. The began, moved and ended calls must come in that order, as the first resets
 * the points and the clock. The line from first to last point picks the direction to test, and
 * averaged points then show whether the finger kept to it.
 */
#include "game/reserve/CGestureChecker.h"

#include "platform/engine/base/Clock.h"

#include <cmath>

namespace {
// Positions held when the age of the touch is checked: every hundredth.
constexpr std::size_t kTimeCheckEvery = 100;
} // namespace

// Without a delegate the touch calls do nothing, so null switches the checker off.
void CGestureChecker::setDeligate(CGestureChecker* delegate)
{
    m_delegate = delegate;
    if (!delegate)
        m_points.clear();
}

void CGestureChecker::addTouchEventBegan(engine::Vec2 position)
{
    if (!m_delegate)
        return;
    m_expired = false;
    m_beganTime = getCurrentTimeInSeconds();
    m_points.clear();
    m_points.push_back(position);
}

void CGestureChecker::addTouchEventMoved(engine::Vec2 position)
{
    if (!m_delegate || m_expired)
        return;
    // The clock is read only when 100, 200 and so on points are held. Once the limit is passed,
    // the rest of the touch is ignored, its end included.
    if (!m_points.empty() && m_points.size() % kTimeCheckEvery == 0 &&
        getCurrentTimeInSeconds() - m_beganTime > m_timeLimit) {
        m_expired = true;
        return;
    }
    m_points.push_back(position);
}

void CGestureChecker::addTouchEventEnded(engine::Vec2 position)
{
    if (!m_delegate || m_expired)
        return;
    m_points.push_back(position);
    recognizeGesture();
}

double CGestureChecker::getCurrentTimeInSeconds()
{
    return double(engine::Clock::milliseconds()) / 1000.0;
}

void CGestureChecker::equalizePosQ()
{
    m_equalizedPoints.clear();
    for (std::size_t start = 0; start < m_points.size(); start += kPointsPerGroup) {
        const std::size_t end = std::min(m_points.size(), start + kPointsPerGroup);
        engine::Vec2 sum;
        for (std::size_t i = start; i < end; ++i)
            sum = sum + m_points[i];
        // The last group may be smaller and is divided by its own size: in groups of 5, 12 points
        // would give averages of 5, 5 and 2.
        m_equalizedPoints.push_back(sum / float(end - start));
    }
}

void CGestureChecker::recognizeGesture()
{
    if (m_points.size() < std::size_t(kPointsPerGroup))
        return;
    const engine::Vec2 first = m_points.front();
    const engine::Vec2 last = m_points.back();
    // Degrees, with y negated: from (0, 0) to (0, 100) gives -90, which is tested as a swipe from
    // down to up. Exact diagonals such as 45 or -135 fall to the vertical swipes.
    const float angle = std::atan2(-(last.y - first.y), last.x - first.x) * 57.29578f;
    equalizePosQ();

    int recognized;
    if (angle > -45 && angle < 45)
        recognized = recognizeGesture_swipe_leftToRight();
    else if (angle < -135 || angle > 135)
        recognized = recognizeGesture_swipe_rightToLeft();
    else if (angle <= -45)
        recognized = recognizeGesture_swipe_downToUp();
    else
        recognized = recognizeGesture_swipe_upToDown();
    if (recognized != kNotRecognized)
        gestureIsRecognized(enGestureType(recognized));
}

bool CGestureChecker::longEnough() const
{
    return !m_points.empty() && m_points.front().distance(m_points.back()) >= kMinimumDistance;
}

// Equal neighbours pass, but one step back fails: 10, 20, 20, 35 is increasing, 10, 20, 18 is not.
// Averaging beforehand keeps small jitters within a group from spoiling a swipe.
bool CGestureChecker::monotonic(bool alongX, bool increasing) const
{
    for (std::size_t i = 1; i < m_equalizedPoints.size(); ++i) {
        const float before = alongX ? m_equalizedPoints[i - 1].x : m_equalizedPoints[i - 1].y;
        const float now = alongX ? m_equalizedPoints[i].x : m_equalizedPoints[i].y;
        if (increasing ? now < before : now > before)
            return false;
    }
    return true;
}

int CGestureChecker::recognizeGesture_swipe_leftToRight() const
{
    return longEnough() && monotonic(true, true) ? GESTURE_SWIPE_LEFT_TO_RIGHT : kNotRecognized;
}

int CGestureChecker::recognizeGesture_swipe_rightToLeft() const
{
    return longEnough() && monotonic(true, false) ? GESTURE_SWIPE_RIGHT_TO_LEFT : kNotRecognized;
}

int CGestureChecker::recognizeGesture_swipe_upToDown() const
{
    return longEnough() && monotonic(false, false) ? GESTURE_SWIPE_UP_TO_DOWN : kNotRecognized;
}

int CGestureChecker::recognizeGesture_swipe_downToUp() const
{
    return longEnough() && monotonic(false, true) ? GESTURE_SWIPE_DOWN_TO_UP : kNotRecognized;
}
