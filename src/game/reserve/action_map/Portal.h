#pragma once

#include "game/reserve/action_map/ActionMapObject.h"

class CSpriteAnimation;

// A portal of the action map. It announces itself with an effect, opens, and closes when it is entered or its time is
// up. Whoever shows it also places it.
class Portal final : public ActionMapObject, public UnitMaker<Portal> {
public:
    Portal(Record record, CsbPlayer* csb);

    int getPortalType() const { return portalType; }
    void showPortal();
    void activatePortal();
    void deactivatePortal();
    void showReachAction() { deactivatePortal(); }

    void beginAction() override;
    bool update(float dt) override;
    void willPauseGame() override;
    void willResumeGame() override;

private:
    static constexpr int kNoType = -1;

    void loadResources();

    int portalType = kNoType;
    std::shared_ptr<CSpriteAnimation> appearAnimation;
    bool active = true;
    float appearTime = 0;
    float showTime = 0;
    float lifetime = 0;
};
