#pragma once

#include "game/reserve/ImageResource.h"

#include <functional>
#include <memory>

namespace engine {
class Node;
class ProgressSprite;
} // namespace engine

// A bar or a clock sweep over a picture, whose percentage runs by actions. It starts full.
class CProgressTimer {
public:
    // The sub-type of the description.
    static constexpr int kBar = 1;
    static constexpr int kRadial = 2;

    CProgressTimer() = default;
    CProgressTimer(const CProgressTimer&) = delete;
    CProgressTimer& operator=(const CProgressTimer&) = delete;
    virtual ~CProgressTimer();

    void init(const ImageResource& resource, engine::Node* parent, engine::Node* owner);

    void startTimer(float duration, float from, float to);
    // Empties a full timer over the duration, then calls back.
    void startTimerWithCallback(float duration, std::function<void()> callback);
    // 0 to 1, and 0 to 100; anything else stops the application.
    void setRatio(float ratio);
    void setPercentage(float percentage);
    void pause();
    void resume();

    engine::Rect getBoundingBox() const;
    void setVisible(bool visible);
    void setPosition(engine::Vec2 position);
    engine::Vec2 getPosition() const;
    void setLocalZOrder(int z);
    void setScale(engine::Vec2 scale);
    engine::Vec2 getScale() const;
    engine::ProgressSprite* getTimer() const { return m_timer; }

private:
    void runProgress(float duration, float from, float to);

    std::unique_ptr<ImageResource> m_resource;
    engine::Node* m_parent = nullptr;
    engine::Node* m_owner = nullptr;
    engine::ProgressSprite* m_timer = nullptr;
};
