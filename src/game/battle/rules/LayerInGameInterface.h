#pragma once

#include "game/battle/rules/InGameCommandType.h"
#include "game/battle/rules/InGameUiTypes.h"
#include "game/data/IngameMissionType.h"
#include "game/data/ObjectType.h"

#include <memory>
#include <string>

class CUnitBase;
class DataItem;
class TooltipFusionRankInfoInterface;
class TooltipTowerInfoInterface;
enum class PlayerEventType : int;
struct InGameObjectInfo;

// What the rule and the units report to the battle screen, and what the tutorial asks of it. The battle and the
// managers know the screen only as this. Every operation does nothing by default, so a game can run without a screen.
class LayerInGameInterface {
public:
    virtual ~LayerInGameInterface() = default;

    // The screen of the running battle; null in any other scene.
    static LayerInGameInterface* current();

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

    // --- What the tower board and the units show on the screen
    virtual void setSkillState(int /*slot*/, SkillState /*state*/) {}
    virtual void updateSkillCooltime(int /*slot*/, int /*seconds*/) {}
    virtual void updateRemainedSp(int /*delta*/) {}
    virtual void updateLuckChanceUi() {}
    virtual void updateEliteSummonChanceUi() {}
    virtual void setTimeScale(float /*scale*/, float /*recovery*/) {}
    virtual int getMaxEliteEnemyCount() const { return 0; }
    virtual void showCommonMessage(const std::string& /*text*/) {}
    virtual void showCommonAlarm(CommonAlarmMessageType /*type*/) {}
    virtual void showCommonAlarmWithParam(CommonAlarmMessageType /*type*/, int /*value*/) {}
    virtual void showCriticalDamageFx(const std::shared_ptr<CUnitBase>& /*enemy*/) {}
    virtual void showBattleMessage(int /*sender*/, int /*target*/, PlayerEventType /*event*/, int /*value*/) {}
    virtual std::shared_ptr<TooltipTowerInfoInterface> getTowerInfoTooltip() const { return nullptr; }
    // Empty outside the fusion event.
    virtual std::shared_ptr<TooltipFusionRankInfoInterface> getFusionRankInfoTooltip() const { return nullptr; }

    // Asked as the pause panel resumes the game, so that one count is shown, not two. True when the screen's own count
    // to a wave ("3, 2, 1") goes on with a number still to come, which then stands for the panel's count; otherwise the
    // screen hides what is left of its count while the panel counts.
    virtual bool takeOverResumeCount() { return false; }

    // --- What a tutorial step asks of the screen
    virtual void pauseGame() {}
    virtual void resumeGame() {}
    virtual void setTopUiVisible(bool /*visible*/) {}
    virtual void setPauseButtonVisible(bool /*visible*/) {}
    virtual void setAllCommandButtonLocked(bool /*locked*/) {}
    virtual void unlockGroupButton(IngameButtonGroupType /*group*/) {}
    virtual void unlockCommandButton(InGameCommandType /*command*/) {}
    virtual void changeButtonGroup(IngameButtonGroupType /*group*/) {}
    virtual void onButtonCommand(InGameCommandType /*command*/) {}
    virtual void showTooltipButton(IngameTooltipType /*type*/) {}
};
