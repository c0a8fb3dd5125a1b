/*
 * Loads a scene file, hangs it under this node and hands playing, pausing and speed over to the
 * file's timeline. init() has to succeed before the playing and speed calls, since the timeline
 * pointer is null until then.
 */
#include "game/battle/field/CsbPlayer.h"

#include "game/core/CEnv.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scenefile/SceneFile.h"
#include "platform/engine/timeline/Timeline.h"

CsbPlayer* CsbPlayer::create(const std::string& path)
{
    return engine::create<CsbPlayer>(path);
}

bool CsbPlayer::init(const std::string& path)
{
    csbPath = path;
    csbNode = engine::SceneFile::load(path);
    if (!csbNode)
        return false;
    addChild(csbNode);
    actionTimeline = engine::Timeline::of(csbNode);
    baseTimeSpeed = actionTimeline->getSpeed();
    return true;
}

void CsbPlayer::play(bool loop)
{
    actionTimeline->playAll(loop);
}

void CsbPlayer::play(const std::string& name, bool loop)
{
    lastPlayedAniName = name;
    actionTimeline->play(name, loop);
}

void CsbPlayer::stop()
{
    actionTimeline->stop();
}

void CsbPlayer::pause()
{
    actionTimeline->pause();
}

void CsbPlayer::resume()
{
    actionTimeline->resume();
}

void CsbPlayer::setTimeSpeed(float speed)
{
    actionTimeline->setSpeed(speed);
}

float CsbPlayer::getTimeSpeed() const
{
    return actionTimeline->getSpeed();
}

float CsbPlayer::getPlayTime(const std::string& name) const
{
    const auto range = actionTimeline->findAnimation(name);
    // A name that the file lacks is reported and counts as 0 seconds.
    if (!range) {
        engine::reportMissing("animation", csbPath + ": " + name);
        return 0;
    }
    // Both end frames count: 0 to 29 are 30 frames, which take 0.5 seconds at 60 frames a second
    // and speed 1, or 0.25 at speed 2.
    return static_cast<float>(range->end - range->start + 1) / CEnv::getInstance()->getFps() / getTimeSpeed();
}
