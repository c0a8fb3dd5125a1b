/*
 * Keeps the towers of an opponent's board and redraws them as that opponent's events come in.
 * setPlayer fetches the player's data and then makes all towers at once, hidden on their slots;
 * buildTower later dresses one and starts its building animation, whose end marks it as built.
 * Each tower has two looks, a scene and a dot, and m_minimapMode decides which of them is visible.
 * The pictures depend on kind, grade of weapon and elite state, so whatever changes one of these
 * has to set them again.
 */
#include "game/versus/PlayerUnitPvp.h"

#include "game/battle/rules/LayerInGameInterface.h"
#include "game/core/CEnv.h"
#include "game/data/DataItem.h"
#include "game/managers/UserInfoManager.h"
#include "game/pvp/PhotonManager.h"
#include "game/pvp/RealtimePlayerData.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ScreenHelpers.h"
#include "game/widgets/TinyCsb.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/timeline/Timeline.h"

namespace act = engine::act;
using engine::Node;
using engine::Sprite;

namespace {

constexpr int kDotZ = 18;
constexpr int kTowerZ = 19;
constexpr int kKindCount = 4;
// The pictures that each kind has, one for each grade of its weapon.
constexpr int kTowerPictureCount = 3;
// Added before an attribute is cut to a whole number, so that a value a hair too small, such as
// 1.9999999, gives 2 and not 1.
constexpr float kPictureRounding = 1.1920929e-7f;
// Half a turn a second.
constexpr float kEliteFxTurnSeconds = 200;
// This makes 100 whole turns in 200 seconds, so each repeat begins at the angle where the last one
// ended and no jump shows.
constexpr float kEliteFxTurnDegrees = 36000;

const char* letterOf(bool elite)
{
    return elite ? "e" : "n";
}

void setPicture(const Node* root, std::string_view name, const std::string& path)
{
    if (Sprite* sprite = requireChild<Sprite>(root, name))
        sprite->setPicture(path);
}

std::string dotPicture(bool elite, int kind)
{
    return formatText("game_object/image/tower_s/d_%s_%d.png", letterOf(elite), kind);
}

std::string towerPicture(bool elite, int kind, int number)
{
    return formatText("game_object/image/tower_s/%s_%d_%d.png", letterOf(elite), kind, number);
}

std::string firePicture(int kind, int number)
{
    return formatText("game_object/image/tower_s/fire_%d_%d.png", kind, number);
}

std::string basePicture(int positionIndex, bool elite)
{
    // Neighbouring positions alternate between two bases: position 7 with an elite tower gives
    // tower_base_1_e.png.
    return formatText("game_object/image/tower_s/tower_base_%d_%s.png", positionIndex % 2, letterOf(elite));
}

} // namespace

PlayerUnitPvp::PlayerUnitPvp(Node* boardNode) : m_boardNode(boardNode)
{
    m_screen = LayerInGameInterface::current();
    engine::verify(m_screen);
    initVariables();
}

PlayerUnitPvp::~PlayerUnitPvp() = default;

void PlayerUnitPvp::setPlayer(int actorNo)
{
    m_actorNo = actorNo;
    // Fetched before init, because loadTowers already asks for the weapon pictures. When no data
    // is found, every kind falls back to picture 0.
    m_player = UserInfoManager::getPhotonManager()->getPlayerData(actorNo);
    init();
}

void PlayerUnitPvp::init()
{
    loadTowers();
    loadEnemies();
    m_running = true;
}

// A weapon that the opponent lacks, or one with no picture, shows the first picture.
int PlayerUnitPvp::pictureNumberOf(int kind) const
{
    if (!m_player)
        return 0;
    const auto item = m_player->equippedItems.find(kind);
    if (item == m_player->equippedItems.end() || !item->second)
        return 0;
    const int number = static_cast<int>(item->second->attribute1 + kPictureRounding);
    // Only 0, 1 and 2 have pictures. An attribute of 3 or more, or one that comes out negative,
    // falls back to 0 and does not name a file that is not there.
    return number >= 0 && number < kTowerPictureCount ? number : 0;
}

// Makes every tower of the board in advance, so that a build only has to change pictures. Slot,
// index in m_towers and marker name tp_0 to tp_59 all use the same number.
void PlayerUnitPvp::loadTowers()
{
    m_towers.resize(kTowerCount);
    m_towerCount = kTowerCount;
    for (int slot = 0; slot < kTowerCount; ++slot) {
        Node* marker = requireChild(m_boardNode, formatText("tp_%d", slot));
        auto tower = m_towers[slot] = std::make_shared<VexloTowerMini>();
        tower->slotIndex = tower->positionIndex = slot;
        tower->kind = 0;
        tower->elite = false;

        tower->dot = m_boardNode->add<Sprite>("game_object/image/tower_s/d_n_0.png");
        tower->dot->setVisible(false);
        tower->dot->setZOrder(kDotZ);
        tower->towerScene = TinyCsb::create("game_object/tower/tower_s.csb", m_boardNode, false);
        Node* scene = tower->towerScene->GetNode();
        // A tower whose scene did not load stays in the list, so that the later slots keep their
        // numbers. buildTower tests the node again for this reason.
        if (!scene)
            continue;
        scene->setVisible(false);
        scene->setZOrder(kTowerZ);

        if (marker) {
            tower->position = marker->getPosition();
            // The marker only lends its position. Once it is removed, a second run on the same
            // board would find no tp_ nodes to place the towers by.
            marker->removeFromParent();
        }
        scene->setPosition(tower->position);
        tower->dot->setPosition(tower->position);
        tower->towerNode = requireChild(scene, "node_tower");
        tower->towerScene->GetTimeline()->play("not_built");

        setPicture(scene, "tower_not_built", formatText("game_object/image/tower_s/not_built_%d.png", slot & 1));
        setPicture(scene, "active_base", basePicture(slot, false));
        setPicture(scene, "tower", towerPicture(false, 0, pictureNumberOf(0)));
        setPicture(scene, "fire", firePicture(0, pictureNumberOf(0)));
        tower->debuffIcon = requireChild<Sprite>(requireChild(scene, "node_top_fx"), "debuff_icon");
        if (tower->debuffIcon)
            tower->debuffIcon->setVisible(false);
    }
    // Set last, since autoUpdate does nothing until it is true.
    m_towersLoaded = true;
}

// Lets a caller test an opponent's report before buildTower, where the same misfit counts as a
// failed check. Slots run from 0 to 59 and kinds from 0 to 3; before loadTowers the count is 0 and
// every slot is refused.
bool PlayerUnitPvp::canBuildTower(int slot, int kind) const
{
    return slot >= 0 && slot < m_towerCount && kind >= 0 && kind < kKindCount;
}

void PlayerUnitPvp::buildTower(int slot, int kind, bool elite)
{
    if (!engine::verify(slot >= 0 && slot < m_towerCount && kind >= 0 && kind < kKindCount))
        return;
    VexloTowerMini& tower = *m_towers[slot];
    Node* scene = tower.towerScene->GetNode();
    if (!scene)
        return;
    tower.kind = kind;
    tower.elite = elite;
    // Scene and dot get opposite values, so exactly one of them shows, here as in dressTower.
    scene->setVisible(!m_minimapMode);
    setPicture(scene, "active_base", basePicture(tower.positionIndex, elite));
    setPicture(scene, "tower", towerPicture(elite, kind, pictureNumberOf(kind)));
    tower.dot->setPicture(dotPicture(elite, kind));
    tower.dot->setVisible(m_minimapMode);

    if (elite) {
        // The effect is made at the first elite build of this slot and kept with its endless turn.
        // Later elite builds change only its picture, so the turns do not add up.
        if (!tower.eliteFx) {
            tower.eliteFx = requireChild(scene, "node_bottom_fx")->add<Sprite>();
            tower.eliteFx->runAction(act::forever(act::rotateBy(kEliteFxTurnSeconds, kEliteFxTurnDegrees)));
        }
        tower.eliteFx->setPicture(formatText("game_object/image/tower_s/elite_fx_%d.png", kind));
    }

    engine::Timeline* timeline = tower.towerScene->GetTimeline();
    // The handler is set before play, so the end cannot be missed. It captures the slot number,
    // and onTowerBuildAniEnded checks that again. Until it fires the state is Building, and
    // updateAllTowers leaves the stun time alone.
    timeline->setOnAnimationEnd("building", [this, slot] { onTowerBuildAniEnded(slot); });
    timeline->play("building");
    tower.state = VexloTowerMini::Building;
}

void PlayerUnitPvp::onTowerBuildAniEnded(int slot)
{
    if (slot >= 0 && slot < m_towerCount)
        m_towers[slot]->state = VexloTowerMini::Built;
}

bool PlayerUnitPvp::autoUpdate(float dt)
{
    if (!m_running || !m_towersLoaded)
        return false;
    updateAllTowers(dt);
    updateAllEnemies(dt);
    return true;
}

void PlayerUnitPvp::updateAllTowers(float dt)
{
    for (const TowerPtr& tower : m_towers) {
        // The time may end slightly below zero: 0.01 less a dt of 0.016 is -0.006, and there it
        // stays. Zero or less therefore means not stunned.
        if (tower->state == VexloTowerMini::Built && tower->stunTime > 0)
            tower->stunTime -= dt;
    }
}

// Repaints all that depends on kind and elite state without touching the tower's state or its
// animation. The tower must have a scene node.
void PlayerUnitPvp::dressTower(VexloTowerMini& tower) const
{
    Node* scene = tower.towerScene->GetNode();
    if (tower.eliteFx)
        tower.eliteFx->setPicture(formatText("game_object/image/tower_s/elite_fx_%d.png", tower.kind));
    setPicture(scene, "tower", towerPicture(tower.elite, tower.kind, pictureNumberOf(tower.kind)));
    setPicture(scene, "fire", firePicture(tower.kind, pictureNumberOf(tower.kind)));
    scene->setVisible(!m_minimapMode);
    tower.dot->setPicture(dotPicture(tower.elite, tower.kind));
    tower.dot->setVisible(m_minimapMode);
}

// The kind asked for is only compared: the tower takes another kind at random, as the opponent's own does.
void PlayerUnitPvp::changeTowerType(const TowerPtr& tower, CharacterType kind)
{
    if (static_cast<int>(kind) == tower->kind)
        return;
    // The third argument leaves out the present kind: a tower of kind 2 that is asked to become 1
    // gets 0, 1 or 3.
    tower->kind = CEnv::getRandomNumber(0, kKindCount - 1, tower->kind);
    dressTower(*tower);
}

void PlayerUnitPvp::reloadTowerToElite(const TowerPtr&)
{
    engine::assertionFailed("an elite tower comes with its build");
}

void PlayerUnitPvp::stunTower(const TowerPtr& tower, float seconds)
{
    // A new stun replaces the rest of the old one and is not added to it: 3 seconds on a tower
    // with 5 left makes 3.
    tower->stunTime = seconds;
}

void PlayerUnitPvp::debuffTower(const TowerPtr& tower, EnemySkillType skill, float value)
{
    // In debuffSkill 0 stands for no debuff, and the other values pick the icon's picture by
    // number. Skill and value are stored before playDebuffFx, which reads the skill from the
    // tower.
    engine::verify(tower->debuffSkill == 0);
    tower->debuffSkill = static_cast<int>(skill);
    tower->debuffValue = value;
    playDebuffFx(tower);
}

void PlayerUnitPvp::playDebuffFx(const TowerPtr& tower)
{
    if (!engine::verify(tower->debuffSkill != 0) || !tower->debuffIcon)
        return;
    tower->debuffIcon->setPicture(formatText("game_object/image/tower_s/boss_debuff_%d.png", tower->debuffSkill));
    tower->debuffIcon->setVisible(true);
}

void PlayerUnitPvp::stopDebuffFx(const TowerPtr& tower)
{
    if (tower->debuffIcon)
        tower->debuffIcon->setVisible(false);
}

void PlayerUnitPvp::releaseDebuffedTowers(const std::set<TowerPtr>& towers, EnemySkillType skill)
{
    for (const TowerPtr& tower : towers) {
        // The set may hold towers under another skill, and their icons stay.
        if (tower->debuffSkill == static_cast<int>(skill))
            stopDebuffFx(tower);
    }
}

void PlayerUnitPvp::updateBossDebuffSkill(float dt)
{
    // Only these two skills run out by time here; a tower under another one is passed over and
    // keeps its icon.
    constexpr int kTimedSkills[] = {2, 5};
    for (const TowerPtr& tower : m_towers) {
        if (tower->state == VexloTowerMini::Empty ||
            std::find(std::begin(kTimedSkills), std::end(kTimedSkills), tower->debuffSkill) == std::end(kTimedSkills))
            continue;
        // The icon is hidden in the one step that takes the time from above zero to zero or below.
        // After that this test fails, and the tower is left alone until it gets a new time.
        if (tower->debuffTime > 0) {
            tower->debuffTime -= dt;
            if (tower->debuffTime <= 0)
                stopDebuffFx(tower);
        }
    }
}

void PlayerUnitPvp::setPosition(engine::Vec2 position)
{
    // Towers and dots are placed relative to this node, so the whole board moves with it.
    m_boardNode->setPosition(position);
}

engine::Vec2 PlayerUnitPvp::getPosition() const
{
    return m_boardNode->getPosition();
}
