#pragma once

#include "game/reserve/action_map/ActionMapObject.h"
#include "game/reserve/action_map/CenterBase.h"

class CSpriteAnimation;

// The plain goal of an action map. It lies dormant, wakes a few seconds into a pattern phase, and bursts when the
// player reaches it.
class Center final : public ActionMapObject, public CenterBase, public UnitMaker<Center> {
public:
    Center(Record record, CsbPlayer* csb);

    void beginAction() override;
    bool update(float dt) override;
    void willPauseGame() override;
    void willResumeGame() override;

    void beginPattern() override;
    void endPattern() override { deactivateCenter(); }
    void showReachAction() override;
    void reserveToActivateCenter(float seconds) { activationTime = seconds; }
    void activateCenter();
    void deactivateCenter();

private:
    void loadResources();
    void setActive(bool value);

    std::shared_ptr<CSpriteAnimation> idleAnimation;
    std::shared_ptr<CSpriteAnimation> activeAnimation;
    std::shared_ptr<CSpriteAnimation> reachAnimation;
    bool active = true;
    bool growing = false;
    float activationTime = 0;
    float reappearTime = 0;
};
