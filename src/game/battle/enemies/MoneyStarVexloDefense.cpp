/*
 * Times the star's life and ends it in one of two ways: die pays a score that shrinks with
 * aliveTime, while checkLapCount lets the star escape. Each clears `alive`, informs the rule,
 * starts its own effect and finishes in leaveField, which hides the unit. The effects hang on a
 * separate parent, so they can play on after that, and update keeps counting them down while the
 * star is idle.
 */
#include "game/battle/enemies/MoneyStarVexloDefense.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/field/Countdown.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/managers/CharacterDetail.h"
#include "game/widgets/CSpriteAnimation.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

using engine::ui::ImageView;
using engine::ui::LoadingBar;
using engine::ui::Text;

namespace {

constexpr int kLapsToEscape = 2;
constexpr float kSecondsUntilWorthless = 100;

constexpr int kEffectZOrder = 30;
constexpr int kKillFrameRate = 10;
constexpr int kEscapeFrameRate = 20;
constexpr float kKillEffectScale = 0.5f;

} // namespace

MoneyStarVexloDefense::Effect::Effect(engine::Node* parent, SpriteAniType type, int frameRate)
    : animation(std::make_shared<CSpriteAnimation>(true))
{
    animation->init(parent, type, frameRate, kEffectZOrder);
}

// `remaining` takes the length of the animation, and update hides the animation once that time has
// run out.
void MoneyStarVexloDefense::Effect::playAt(engine::Vec2 point)
{
    animation->setPosition(point);
    animation->playOnce();
    remaining = animation->getPlayTime();
}

void MoneyStarVexloDefense::Effect::update(float dt)
{
    if (runsOut(remaining, dt))
        animation->stopAndHide();
}

std::shared_ptr<MoneyStarVexloDefense> MoneyStarVexloDefense::createObject(engine::Node* node, engine::Node* fxParent,
                                                                           ImageView* hpBarBackground,
                                                                           LoadingBar* hpBar, Text* hpText,
                                                                           engine::Node* noSpImage)
{
    return std::make_shared<MoneyStarVexloDefense>(node, fxParent, hpBarBackground, hpBar, hpText, noSpImage);
}

MoneyStarVexloDefense::MoneyStarVexloDefense(engine::Node* node, engine::Node* fxParent, ImageView* hpBarBackground,
                                             LoadingBar* hpBar, Text* hpText, engine::Node* noSpImage)
    : LightMovingEnemyVexloDefense(node, hpBarBackground, hpBar, hpText, noSpImage), fxNode(node->findChild("fx")),
      killEffect(fxParent, SpriteAniType::Explosion03, kKillFrameRate),
      escapeEffect(fxParent, SpriteAniType::EnemyDisappear, kEscapeFrameRate)
{
    engine::verify(fxNode);
    killEffect.animation->getNode()->setScale(kKillEffectScale);
}

void MoneyStarVexloDefense::setRealUnit()
{
    LightMovingEnemyVexloDefense::setRealUnit();
    aliveTime = 0;
    if (fxNode) {
        // A pooled star may start again, so an old spin is removed first and two never run at
        // once. The new one makes a full turn each second.
        fxNode->stopAllActions();
        fxNode->runAction(engine::act::forever(engine::act::rotateBy(1, 360)));
    }
}

bool MoneyStarVexloDefense::update(float dt)
{
    // The result is ignored on purpose of the effects: an idle star returns false here, yet its
    // effects must still run out. aliveTime also goes on, which does no harm because setRealUnit
    // resets it.
    LightMovingEnemyVexloDefense::update(dt);
    aliveTime += dt;
    killEffect.update(dt);
    escapeEffect.update(dt);
    return true;
}

void MoneyStarVexloDefense::willPauseGame()
{
    killEffect.animation->pause();
    escapeEffect.animation->pause();
}

void MoneyStarVexloDefense::willResumeGame()
{
    killEffect.animation->resume();
    escapeEffect.animation->resume();
}

void MoneyStarVexloDefense::checkLapCount()
{
    // Replaces the base check, so lap skills and lap penalties do not apply to a star. On a path
    // of 8 points, 15 / 8 is still 1 and the star escapes at 16.
    if (passedPoints / pathPointCount < kLapsToEscape || !detail().alive)
        return;
    detail().alive = false;
    gameRule->penalizeForEscape(objectInfo);
    escapeEffect.playAt(position);
    leaveField();
}

// Neither argument matters: a star does not revive and does not stun its killer.
void MoneyStarVexloDefense::die(bool /*forced*/, std::shared_ptr<VexloTower> /*killer*/)
{
    EnemyDetail& state = detail();
    if (!state.alive)
        return;
    state.hp = 0;
    state.alive = false;

    const float worth = (kSecondsUntilWorthless - aliveTime) / kSecondsUntilWorthless;
    // Killed after 25 seconds, a star of 200 points pays 0.75 * 200 = 150; from 100 seconds on it
    // pays 0. The value has to be in the record before the rule is told of the kill.
    state.scoreValue = std::max(0, static_cast<int>(worth * state.scoreValue));
    gameRule->enemyIsKilled(objectInfo);
    gameRule->dropItemsByKill(objectInfo);
    if (const auto board = playerUnit.lock(); board && characterDetail->moneyStarSp > 0)
        board->gainSp(characterDetail->moneyStarSp);

    killEffect.playAt(position);
    playSound("boss_die.mp3");
    leaveField();
}

// Callers must have cleared `alive` already, because the report to the room carries it.
void MoneyStarVexloDefense::leaveField()
{
    clearShaderFx();
    if (fxNode)
        fxNode->stopAllActions();
    reportStateToRoom(0);
    resetUnit();
}
