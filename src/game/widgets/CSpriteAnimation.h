#pragma once

#include "game/data/SpriteAniType.h"
#include "platform/engine/scene/Sprite.h"

#include <memory>
#include <vector>

// One frame-by-frame effect, cut from the sheet of a preset. Its sprite lives in a parent node for as long as this
// object does, hidden until it is played. After playing it stays on its last frame.
class CSpriteAnimation {
public:
    static constexpr int kForever = -2;

    // With `useGameSpeed` the effect keeps up with the battle's present speed.
    explicit CSpriteAnimation(bool useGameSpeed = false);
    CSpriteAnimation(const CSpriteAnimation&) = delete;
    CSpriteAnimation& operator=(const CSpriteAnimation&) = delete;
    ~CSpriteAnimation();
    // Constructs and initialises.
    static std::shared_ptr<CSpriteAnimation> create(engine::Node* parent, SpriteAniType type, int framesPerSecond,
                                                    int zOrder = 0, bool useGameSpeed = false);

    void init(engine::Node* parent, SpriteAniType type, int framesPerSecond, int zOrder);

    // A locked effect ignores these four.
    void playOnce() { play(1); }
    void playForever() { play(kForever); }
    void play(int times);
    void playOnceAndHide();
    void stopAndHide();
    void pause() { m_sprite->pause(); }
    void resume() { m_sprite->resume(); }
    // Of one play, in seconds.
    float getPlayTime() const;

    void lock() { m_locked = true; }
    void unlock() { m_locked = false; }
    bool isLocked() const { return m_locked; }

    void setVisible(bool visible) { m_sprite->setVisible(visible); }
    void setPosition(engine::Vec2 position) { m_sprite->setPosition(position); }
    engine::Vec2 getPosition() const { return m_sprite->getPosition(); }
    void setRotation(float degrees) { m_sprite->setRotation(degrees); }
    float getRotation() const { return m_sprite->getRotation(); }
    engine::Node* getNode() const { return m_sprite; }
    engine::Sprite* getSprite() const { return m_sprite; }

private:
    engine::Ref<engine::Sprite> m_sprite;
    std::vector<engine::SpriteFrame> m_frames;
    float m_speedFactor;
    int m_frameRate = 1;
    bool m_locked = false;
};
