#pragma once

#include "game/battle/rules/InGameCommandType.h"
#include "game/battle/stage/ObjectType.h"
#include "game/data/IngameMissionType.h"

#include <memory>

class CUnitBase;
class DataItem;
struct InGameObjectInfo;

// What the rule and the units report to the battle screen. Every operation does nothing by default, so a game can run
// without a screen.
class LayerInGameInterface {
public:
    virtual ~LayerInGameInterface() = default;

    virtual void addWeaponDrone() {}
    virtual void summonEliteEnemy(int /*slot*/) {}
    virtual void applyDifficulty() {}

    virtual void updateKillCount() {}
    virtual void updateEnemyCount() {}
    virtual void updateAllAliveEnemyStats() {}
    virtual void updateScore() {}

    virtual void playItemDropAni(const std::shared_ptr<InGameObjectInfo>& /*from*/,
                                 const std::shared_ptr<DataItem>& /*item*/, int /*dropPool*/)
    {
    }
    virtual void playItemDropAni(enObjectType /*from*/, const std::shared_ptr<DataItem>& /*item*/, int /*dropPool*/) {}
    virtual void showEnemyDieAction(const std::shared_ptr<CUnitBase>& /*enemy*/) {}

    virtual void updateComboCount() {}
    virtual void updateComboGage() {}
    virtual void beginFeverTime() {}
    virtual void endFeverTime() {}
    virtual void playerMoveSpeedIsChanged() {}

    // Whether an elite or a boss is still on the field.
    virtual bool existAnyAliveNotNormalEnemy() { return false; }

    virtual void updateMissionConstValue(IngameMissionType /*mission*/, int /*value*/) {}
    virtual void updateMissionDeltaValue(IngameMissionType /*mission*/, int /*amount*/) {}

    virtual void bossIsKilled() {}
    // The boss tooltip is to show the rule's bossObject and, when there is one, the next boss.
    virtual void reloadBossInfoTooltip() {}
    virtual void updateBossPoint() {}

    virtual void setEliteEnemyState(int /*slot*/, SkillState /*state*/) {}
    virtual void updateEliteEnemyCooltime(int /*slot*/, int /*seconds*/) {}
    virtual void updateSpUpgradeUi(InGameCommandType /*command*/, bool /*changed*/) {}
};
