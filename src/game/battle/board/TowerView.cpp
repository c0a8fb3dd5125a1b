/*
 * Turns the state of a tower into pictures, timelines and a fading streak. The constructor shows
 * the empty cell, playBuilding and dress bring in the tower, and fireAt starts a streak that
 * update fades and hides. Most parts live in the loaded csb tree, but the streak hangs directly on
 * the parent.
 */
#include "game/battle/board/TowerView.h"

#include "game/battle/board/BoardUtil.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/timeline/Timeline.h"

#include <algorithm>

namespace act = engine::act;
using engine::Sprite;
using engine::Vec2;

namespace {

constexpr float kTowerScale = 0.5f;
constexpr int kLastFusionMark = 5;
constexpr float kMuzzleDistance = 24;
constexpr float kTracerSeconds = 0.12f;

const char* letterOf(bool elite)
{
    return elite ? "e" : "n";
}

void setPicture(engine::Node* root, std::string_view name, const std::string& path)
{
    requireChild<Sprite>(root, name)->setPicture(path);
}

} // namespace

// The csb member has to be declared first, because the nodes after it are looked up in its tree.
// The tracer is a child of parent, so it shares the coordinates of position and is not shrunk by
// kTowerScale.
TowerView::TowerView(engine::Node* parent, Vec2 position, int slot, bool usable)
    : csb("game_object/tower/tower.csb", parent, false), position(position), parity(slot % 2),
      turretNode(requireChild(csb.GetNode(), "node_tower")),
      fusionMark(requireChild<Sprite>(csb.GetNode(), "fusion_mark")),
      debuffIcon(requireChild<Sprite>(csb.GetNode(), "debuff_icon")), tracer(parent->add<Sprite>())
{
    engine::Node* root = csb.GetNode();
    root->setZOrder(board::kTowerZ);
    root->setScale(kTowerScale);
    root->setPosition(position);
    csb.GetTimeline()->play("not_built");
    setPicture(
        root, "tower_not_built",
        formatText(usable ? "game_object/image/tower/not_built_%d.png" : "game_object/image/tower/not_built_%d_xx.png",
                   parity));

    tracer->setZOrder(board::kTracerZ);
    // Anchored at the middle of its left edge, the streak starts at the muzzle and stretches away
    // from it.
    tracer->setAnchor({0, 0.5f});
    tracer->setVisible(false);
}

std::string TowerView::turretPicture(CharacterType kind, int grade, bool elite)
{
    return formatText("game_object/image/tower/%s_%d_%d.png", letterOf(elite), kind, grade);
}

void TowerView::dress(CharacterType kind, int grade, bool elite)
{
    engine::Node* root = csb.GetNode();
    setPicture(root, "active_base",
               formatText("game_object/image/tower/tower_base_%d_%s.png", parity, letterOf(elite)));
    setPicture(root, "kind_plate", formatText("game_object/image/tower/plate_%d.png", kind));
    setPicture(root, "tower", turretPicture(kind, grade, elite));
    setPicture(root, "fire", formatText("game_object/image/tower/fire_%d_%d.png", kind, grade));
    tracer->setPicture(formatText("game_object/image/tower/tracer_%d.png", kind));
    setChildVisible(root, "elite_star", elite);
    if (elite)
        showEliteFx(kind);
}

void TowerView::showEliteFx(CharacterType kind)
{
    // The sprite and its endless turn are made once. Dressing the tower again only changes the
    // picture, so turns do not pile up.
    if (!eliteFx) {
        eliteFx = requireChild(csb.GetNode(), "node_bottom_fx")->add<Sprite>();
        eliteFx->runAction(act::forever(act::rotateBy(2, 360)));
    }
    eliteFx->setPicture(formatText("game_object/image/tower/elite_fx_%d.png", kind));
}

void TowerView::playBuilding(std::function<void()> onBuilt)
{
    csb.GetTimeline()->setOnAnimationEnd("building", std::move(onBuilt));
    csb.GetTimeline()->play("building");
}

void TowerView::showFusionCount(int count)
{
    fusionMark->setVisible(true);
    // There are no marks beyond the last one: a count of 7 shows mark 5.
    fusionMark->setPicture(formatText("game_object/image/tower/fusion_mark_%d.png", std::min(count, kLastFusionMark)));
}

void TowerView::showDebuff(EnemySkillType kind)
{
    // Ends the blinking of an earlier debuff, or two endless sequences would both set the opacity.
    // One blink takes 0.5 + 0.1 + 0.5 = 1.1 seconds.
    debuffIcon->stopAllActions();
    debuffIcon->setPicture(formatText("game_object/image/tower/boss_debuff_%d.png", kind));
    debuffIcon->setVisible(true);
    debuffIcon->setOpacity(0);
    debuffIcon->runAction(act::forever(act::sequence({act::fadeIn(0.5f), act::delay(0.1f), act::fadeOut(0.5f)})));
}

void TowerView::hideDebuff()
{
    debuffIcon->stopAllActions();
    debuffIcon->setVisible(false);
}

bool TowerView::isDebuffShown() const
{
    // This works during a blink as well, since blinking changes the opacity and not the
    // visibility.
    return debuffIcon->isVisible();
}

void TowerView::aimAt(Vec2 point)
{
    turretNode->setRotation(board::headingOf(point - position));
}

void TowerView::fireAt(Vec2 point)
{
    csb.GetTimeline()->play("fire");

    // The muzzle is worked out from the point and not from the turret, so it also fits towers that
    // do not turn. For a point 124 units away the streak is 124 - 24 = 100 long.
    const Vec2 muzzle = position + board::directionBetween(position, point) * kMuzzleDistance;
    tracer->setPosition(muzzle);
    tracer->setRotation(board::headingOf(point - muzzle));
    tracer->setSize({muzzle.distance(point), tracer->getSize().height});
    tracer->setOpacity(255);
    tracer->setVisible(true);
    // A shot during the fade starts it over at full strength.
    tracerTime = kTracerSeconds;
}

void TowerView::update(float dt)
{
    if (runsOut(tracerTime, dt))
        tracer->setVisible(false);
    else if (tracerTime > 0)
        tracer->setOpacity(static_cast<int>(255 * tracerTime / kTracerSeconds));
}
