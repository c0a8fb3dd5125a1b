#pragma once

#include "game/battle/board/PlayerBase.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/battle/rules/LayerInGameInterface.h"
#include "game/data/InGameObjectInfo.h"
#include "game/managers/CharacterDetail.h"
#include "game/record/InGameInfo.h"
#include "support/game/RecordFixture.h"

// A game rule on the shipped tables, with a screen and a board that only take notes.
class RuleFixture : public RecordFixture {
protected:
    using Enemy = std::shared_ptr<InGameObjectInfo>;

    struct Screen final : LayerInGameInterface {
        bool existAnyAliveNotNormalEnemy() override { return eliteAlive; }
        void updateMissionDeltaValue(IngameMissionType mission, int amount) override { missions[mission] += amount; }

        bool eliteAlive = false;
        std::map<IngameMissionType, int> missions;
    };

    struct Board final : PlayerBase {
        void gainSp(int amount) override { sp += amount; }

        int sp = 0;
    };

    void SetUp() override;
    void TearDown() override;

    // Loads a chapter, or the first league, under the rule class that the battle screen would choose.
    void load(GameMode mode = GameMode::Normal, GameRule eventRule = GameRule::None, int chapter = 1);
    // Starts the first wave or the next, past its countdown.
    void startWave();
    void startWaves(int count);
    // The record of an enemy as summoning fills it, with 100 hit points.
    Enemy makeEnemy(int key) const;
    // Everything that the wave has yet to summon.
    std::vector<Enemy> summonWave();
    void kill(const Enemy& enemy);
    void playWaves(int count);

    static InGameInfo& game();
    static CharacterDetail& sheet();

    Screen screen;
    std::shared_ptr<Board> board;
    std::shared_ptr<GameRuleBase> rule;
};
