/*
 * Puts a test's own units and scenes on the map of the running battle and advances the units by
 * hand, one driver step at a time. The map and the rule are fetched from the current battle screen
 * at each call, so they exist only once startBattle has run.
 */
#include "support/game/FieldFixture.h"

#include "game/battle/field/PlayerKit.h"
#include "game/data/UiUtil.h"
#include "game/screens/battle/LayerInGameVexloDefense.h"

#include <algorithm>

namespace {

constexpr int kObjectZ = 20;
constexpr int kPatienceInFrames = 3600;

} // namespace

engine::Node* FieldFixture::map()
{
    return LayerInGameVexloDefense::current()->getTilemapNode();
}

std::shared_ptr<GameRuleBase> FieldFixture::rule()
{
    return LayerInGameVexloDefense::current()->getGameRule();
}

FieldFixture::Record FieldFixture::makeRecord(enObjectType type, Points points, int resType)
{
    const auto record = std::make_shared<InGameObjectInfo>();
    record->type = type;
    record->points = std::move(points);
    record->resType = resType;
    record->enemyDetail = std::make_shared<EnemyDetail>();
    return record;
}

CsbPlayer* FieldFixture::sceneOf(const Record& record)
{
    return sceneOf(UiUtil::getInGameObjectCsbPath(record));
}

CsbPlayer* FieldFixture::sceneOf(const std::string& path)
{
    CsbPlayer* scene = CsbPlayer::create(path);
    // A failed load throws with the path, so callers need not check for null.
    if (!scene)
        throw std::runtime_error("cannot load " + path);
    map()->addChild(scene, kObjectZ);
    return scene;
}

void FieldFixture::setUpPlayer(PlayerUnit& player, engine::Vec2 position)
{
    PlayerKit* kit = PlayerKit::create();
    map()->addChild(kit, kObjectZ);
    // The kit has its data before the unit gets it, and the unit has its record, kit and rule
    // before its initial state is set.
    kit->setData({{"player_csb_path", UiUtil::getPlayerCsbPath(PlayerSpaceShipType::Type0)}}, map());
    player.setUnit(makeRecord(enObjectType::Player, {position}), kit);
    player.setGameRule(rule());
    player.setInitialState();
}

void FieldFixture::update(CUnitBase& unit, float seconds)
{
    for (long frame = std::lround(seconds / drive::Driver::kStep); frame > 0; --frame)
        unit.update(drive::Driver::kStep);
}

void FieldFixture::updateUntil(CUnitBase& unit, const std::function<bool()>& condition)
{
    // The condition is tested before each update, so a unit that already meets it is not moved.
    // The exception comes after 3600 updates without success.
    for (int frame = 0; !condition(); ++frame) {
        if (frame == kPatienceInFrames)
            throw std::runtime_error("the unit never got there");
        unit.update(drive::Driver::kStep);
    }
}

int FieldFixture::countShown(std::string_view name)
{
    // Looks at the map's direct children only; a match deeper down does not count.
    const auto isOne = [name](const auto& node) { return node->getName() == name && node->isVisible(); };
    return static_cast<int>(std::ranges::count_if(map()->getChildren(), isOne));
}
