#pragma once

#include "platform/engine/scene/Node.h"

namespace engine {
class Timeline;
}

// A node that holds one scene file as its child and plays that file's animations.
class CsbPlayer : public engine::Node {
public:
    // Null when the file cannot be loaded.
    static CsbPlayer* create(const std::string& path);
    bool init(const std::string& path);

    // Plays the whole timeline.
    void play(bool loop);
    void play(const std::string& name, bool loop);
    // A literal would otherwise pass for the flag of the whole-timeline form.
    void play(const char* name) = delete;
    void stop();
    // These hold the timeline, not the node's own actions.
    void pause();
    void resume();

    void setTimeSpeed(float speed);
    float getTimeSpeed() const;
    float getBaseTimeSpeed() const { return baseTimeSpeed; }
    // In seconds, at the present speed.
    float getPlayTime(const std::string& name) const;

    const std::string& getLastPlayedAniName() const { return lastPlayedAniName; }
    engine::Node* getNode() const { return csbNode; }
    engine::Timeline* getActionTimeline() const { return actionTimeline; }

private:
    std::string csbPath;
    engine::Node* csbNode = nullptr;
    engine::Timeline* actionTimeline = nullptr;
    float baseTimeSpeed = 1;
    std::string lastPlayedAniName;
};
