#pragma once

#include "game/battle/field/CsbPlayer.h"
#include "game/battle/field/PlayerUnit.h"
#include "game/battle/rules/GameRuleBase.h"
#include "support/game/BoardFixture.h"

// A real battle to put further objects on. The test updates them itself; the battle around them stands still.
class FieldFixture : public BoardFixture {
protected:
    using Record = std::shared_ptr<InGameObjectInfo>;
    using Points = std::vector<engine::Vec2>;

    void SetUp() override { startBattle(); }

    static engine::Node* map();
    static std::shared_ptr<GameRuleBase> rule();
    static Record makeRecord(enObjectType type, Points points, int resType = 0);
    // Adds a scene file to the map: the one of the record's kind, or the one named.
    static CsbPlayer* sceneOf(const Record& record);
    static CsbPlayer* sceneOf(const std::string& path);
    // With a radius of 24.
    template <class Player = PlayerUnit>
    static std::shared_ptr<Player> makePlayer(engine::Vec2 position)
    {
        const auto player = std::make_shared<Player>();
        setUpPlayer(*player, position);
        return player;
    }

    static void update(CUnitBase& unit, float seconds);
    // Fails the test when that takes more than a minute of game time.
    static void updateUntil(CUnitBase& unit, const std::function<bool()>& condition);
    static int countShown(std::string_view name);

private:
    static void setUpPlayer(PlayerUnit& player, engine::Vec2 position);
};
