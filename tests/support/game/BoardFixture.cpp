/*
 * Scripts the real game into a battle, evens out its enemies and then lets a test advance the
 * board alone. startBattle has to come first, since board() dereferences the current battle screen
 * and its player, and the tower and enemy helpers go through board().
 */
#include "support/game/BoardFixture.h"

#include "game/data/DataEnemy.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/screens/battle/LayerInGameVexloDefense.h"

namespace {

constexpr size_t kEnemiesAtStart = 8;
constexpr int kPatienceInFrames = 3000;

} // namespace

void BoardFixture::startBattle(const std::function<void()>& arrange)
{
    run("sign-in\n" + openingStep);
    const auto screen = LayerInGameVexloDefense::current;
    // The player is tested before liveEnemies, which needs the board.
    for (int frame = 0; !screen() || !screen()->getPlayer() || liveEnemies().size() < kEnemiesAtStart; ++frame) {
        if (frame == kPatienceInFrames)
            throw std::runtime_error("the first wave did not come");
        // Repeated before each further frame until there is a player, so the changes are in force
        // whichever frame makes the board.
        if (!screen() || !screen()->getPlayer())
            arrange();
        run("wait 0.016");
    }

    sheet().eliteChanceOnSummon = -1;
    for (const auto& [kind, stat] : sheet().inGameStats)
        stat->criticalChanceHp0 = stat->criticalChanceHp1 = stat->doubleShotChance = 0;
    for (const EnemyPtr& enemy : liveEnemies()) {
        EnemyDetail& detail = *enemy->enemyDetail;
        detail.hpType = EnemyHpType::Hp;
        detail.hp = detail.maxHp = kEnemyHp;
        detail.armor = 0;
    }
}

PlayerUnitVexloDefense& BoardFixture::board()
{
    return *LayerInGameVexloDefense::current()->getPlayer();
}

CharacterDetail& BoardFixture::sheet()
{
    return *UserInfoManager::getCharacterManager()->getCharacterDetail();
}

void BoardFixture::runBoard(float seconds)
{
    // Rounds to whole frames: 0.5 seconds gives 30 updates, 0.008 gives none.
    for (long frame = std::lround(seconds * 60); frame > 0; --frame)
        board().update(1.0f / 60);
}

BoardFixture::TowerPtr BoardFixture::buildTower()
{
    // The count before building is the index of the new tower, which ends its animation and
    // fetches it.
    const int index = board().getBuiltTowerCount();
    board().buildNextTower(InGameCommandType::SummonTower);
    board().onTowerBuildAniEnded(index);
    return board().getTowers()[index];
}

std::vector<BoardFixture::EnemyPtr> BoardFixture::liveEnemies()
{
    std::vector<EnemyPtr> live = board().getAttackableEnemies();
    // Erases from a local vector, so the board's own list keeps its dead.
    std::erase_if(live, [](const EnemyPtr& enemy) { return !enemy->enemyDetail->alive; });
    return live;
}

std::vector<BoardFixture::EnemyPtr> BoardFixture::keepEnemies(size_t count)
{
    const std::vector<EnemyPtr> live = liveEnemies();
    for (size_t i = count; i < live.size(); ++i)
        live[i]->unit->die(true, nullptr);
    return liveEnemies();
}

void BoardFixture::passOffAs(const EnemyPtr& enemy, EnemyType type)
{
    auto& record = enemy->enemyDetail->enemyData;
    // A fresh record replaces the pointer, so the table's row, which other enemies may share,
    // stays as it is.
    record = std::make_shared<DataEnemy>();
    record->kind = type;
}
