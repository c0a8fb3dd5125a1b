/*
 * Makes the board's enemies invincible for a second and shows a bubble on the boss meanwhile.
 * castSkill starts the bubble's countdown and update turns it to the fading animation.
 */
#include "game/battle/bosses/ShieldingBoss.h"

#include "game/battle/board/PlayerUnitVexloDefense.h"
#include "game/battle/enemies/EnemyKit.h"
#include "game/battle/field/Countdown.h"
#include "game/widgets/ScreenHelpers.h"

namespace {

constexpr float kInvincibleTime = 1;
// The bubble takes the rest of that second to fade.
constexpr float kShieldShowTime = 0.8333333f;
constexpr int kShieldZ = 3;

} // namespace

void ShieldingBoss::initResource()
{
    BossUnitBase::initResource();
    shieldCsb = CsbPlayer::create("effects/fx_shield.csb");
    enemyKit->nodeTop->addChild(shieldCsb, kShieldZ);
}

void ShieldingBoss::castSkill()
{
    // A resisted cast leaves no invincibility, sound or bubble.
    if (isSkillResisted())
        return;
    playSound("in_shield.mp3");
    // On arrival it is not acting yet, so the board would pass it by.
    if (passedPoints == 0)
        setInvincible(kInvincibleTime);
    // Without a board the bubble still plays.
    if (const auto board = playerUnit.lock())
        board->setAllEnemyInvincibile(kInvincibleTime);

    shieldCsb->setVisible(true);
    shieldCsb->play("show", false);
    shieldRemaining = kShieldShowTime;
}

bool ShieldingBoss::update(float dt)
{
    if (!BossUnitBase::update(dt))
        return false;
    if (runsOut(shieldRemaining, dt))
        shieldCsb->play("hide", false);
    return true;
}

void ShieldingBoss::die(bool forced, std::shared_ptr<VexloTower> killer)
{
    BossUnitBase::die(forced, std::move(killer));
    // After a death the base update returns false and this countdown would stand still, so the
    // bubble is removed here at once.
    shieldRemaining = 0;
    shieldCsb->setVisible(false);
}
