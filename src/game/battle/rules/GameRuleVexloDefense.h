#pragma once

#include "game/battle/rules/GameRuleBase.h"

// The rule of the tower-defence game as the chapters play it: each phase lasts a fixed time, kills pay SP, and the
// chapter's loot is planned over its kills in advance.
class GameRuleVexloDefense : public GameRuleBase {
public:
    // The rule class for a stage's rule and the game's event rule; empty, after an assertion line, when there is none.
    static std::shared_ptr<GameRuleBase> create(GameRule stageRule, GameRule eventRule);

    void loadChapter(std::shared_ptr<DataDungeon> stage) override;
    void substractTime(float dt) override;
    float getTimerGagePercent() const override;
    void enemyIsKilled(const std::shared_ptr<InGameObjectInfo>& object) override;
    void bossIsKilled(std::shared_ptr<InGameObjectInfo> boss) override;

protected:
    void setDungeonStateNext() override;
    void calculateDropRate() override;

private:
    void rewardEliteKill(const InGameObjectInfo& elite);
    void rewardPathEnemyKill(const InGameObjectInfo& enemy);
    int spPerKill() const;

    void planGold();
    void planScrolls();
    void planEquipment();
};
