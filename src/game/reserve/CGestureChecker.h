#pragma once

#include "platform/engine/scene/Geometry.h"

#include <deque>

enum enGestureType : int {
    GESTURE_SWIPE_LEFT_TO_RIGHT = 0,
    GESTURE_SWIPE_RIGHT_TO_LEFT = 1,
    GESTURE_SWIPE_UP_TO_DOWN = 2,
    GESTURE_SWIPE_DOWN_TO_UP = 3,
};

// Tells a straight swipe in one of four directions from the positions of one touch. The owner feeds it the touch; a
// subclass hears of a recognised swipe through gestureIsRecognized. A touch that has made a hundred moves and is older
// than the time limit no longer counts.
class CGestureChecker {
public:
    static constexpr int kNotRecognized = -1;
    // How far a swipe must go, and how many positions make one averaged point.
    static constexpr float kMinimumDistance = 100;
    static constexpr int kPointsPerGroup = 5;

    virtual ~CGestureChecker() = default;

    // Without a delegate the checker ignores touches.
    void setDeligate(CGestureChecker* delegate);
    void addTouchEventBegan(engine::Vec2 position);
    void addTouchEventMoved(engine::Vec2 position);
    void addTouchEventEnded(engine::Vec2 position);

    static double getCurrentTimeInSeconds();
    void recognizeGesture();
    void equalizePosQ();
    int recognizeGesture_swipe_leftToRight() const;
    int recognizeGesture_swipe_rightToLeft() const;
    int recognizeGesture_swipe_upToDown() const;
    int recognizeGesture_swipe_downToUp() const;

    virtual void gestureIsRecognized(enGestureType /*type*/) {}

    const std::deque<engine::Vec2>& getPoints() const { return m_points; }
    const std::deque<engine::Vec2>& getEqualizedPoints() const { return m_equalizedPoints; }
    bool isExpired() const { return m_expired; }

private:
    bool longEnough() const;
    // Whether no averaged point goes back against the axis and sense of the swipe.
    bool monotonic(bool alongX, bool increasing) const;

    CGestureChecker* m_delegate = nullptr;
    std::deque<engine::Vec2> m_points;
    std::deque<engine::Vec2> m_equalizedPoints;
    bool m_expired = false;
    double m_beganTime = 0;
    double m_timeLimit = 1.5;
};
