/*
 * Shows one piece of loot from the drop to the pick-up, driven by timers that update() lowers.
 * dropItem() sets them all and hides the item; once dropDelay is over, appear() shows it. move()
 * then scatters it while lieRemaining runs. When that ends, beginPickUp() uses moveRemaining
 * again, now for the flight to the player, and starts pickRemaining, whose end hides the item in
 * finishPickUp(). An object can be used again, as each dropItem() overwrites the state of the one
 * before.
 */
#include "game/battle/field/DroppedItem.h"

#include "game/battle/board/PlayerBase.h"
#include "game/battle/field/Countdown.h"
#include "game/battle/field/CsbPlayer.h"
#include "game/battle/field/StatusBar.h"
#include "game/core/CEnv.h"
#include "game/data/DataItem.h"
#include "game/data/InGameObjectInfo.h"
#include "game/managers/CharacterManager.h"
#include "game/managers/UserInfoManager.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

using engine::Vec2;

namespace {

// By style, in frames.
struct Timing {
    // The lie time starts together with the scatter and includes it, so it has to be the longer
    // one: style 0 scatters for 19 of its 89 frames and rests for about 70.
    int scatter;
    int fly;
    int lie;
};
constexpr Timing kTimings[] = {{19, 29, 89}, {14, 19, 45}};
constexpr int kLabelledStyle = 0;

// Drawn for x and y separately, so the landing points fill a square of 300 by 300 around the
// enemy.
constexpr double kScatterReach = 150;
// A labelled drop lands at least this far inside the screen's edges, or its name would be cut off there.
constexpr float kLabelHalfWidth = 110;
constexpr float kLabelHeight = 90;

constexpr ItemIndex kPotion = 400;
constexpr auto kPotionType = static_cast<ItemType>(41);
// Gold and the scrolls have their item numbers for types.
constexpr auto kGoldType = static_cast<ItemType>(ItemId::Gold);

void playDropSound(ItemType type)
{
    if (isEquipment(type) || isMasterEquipment(type) || ItemId::isScroll(toInt(type)))
        playSound("drop_item.mp3");
    else if (type == kPotionType)
        playSound("drop_potion.mp3");
    else if (type == kGoldType)
        playSound("drop_coin.mp3");
}

float randomOffset()
{
    return static_cast<float>(CEnv::getRandomRealNumber(-kScatterReach, kScatterReach));
}

} // namespace

std::shared_ptr<DroppedItem> DroppedItem::createObject(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* csb)
{
    auto item = std::make_shared<DroppedItem>(record, csb);
    if (!record->points.empty())
        item->setPosition(record->points.front());
    item->enableCollisionCheck(false);
    return item;
}

// The length of "pick" is read once, at the speed the timeline has now; a later change of speed
// does not alter pickRemaining.
DroppedItem::DroppedItem(std::shared_ptr<InGameObjectInfo> record, CsbPlayer* csb)
    : CUnitBase(std::move(record), csb), pickAnimationTime(csb->getPlayTime("pick"))
{
    initVariables();
    setVisible(false);
}

bool DroppedItem::isLabelled() const
{
    return objectInfo->resType == kLabelledStyle;
}

void DroppedItem::initVariables()
{
    // The style indexes kTimings, so one outside the table leaves the times as they were.
    if (const int style = objectInfo->resType; engine::verify(style >= 0 && style < std::ssize(kTimings))) {
        const float frame = CEnv::getInstance()->getInterval();
        scatterTime = kTimings[style].scatter * frame;
        flyTime = kTimings[style].fly * frame;
        lieTime = kTimings[style].lie * frame;
    }
    scatter = {};
    iconImage = requireChild<engine::ui::ImageView>(csb->getNode(), "icon");
    nameText = isLabelled() ? requireChild<engine::ui::Text>(csb->getNode(), "text_name") : nullptr;
}

void DroppedItem::dropItem(const std::shared_ptr<InGameObjectInfo>& enemy, std::shared_ptr<DataItem> item, float delay)
{
    // A call that lacks something returns before any state changes, so a show already running goes
    // on.
    if (!engine::verify(item && enemy && enemy->unit && iconImage))
        return;
    itemData = std::move(item);
    playerUnit = UserInfoManager::getCharacterManager()->getPlayerUnit();
    iconImage->setPicture(itemData->itemIcon.c_str());
    if (nameText)
        nameText->setText(itemData->itemKind == kGoldType ? std::string() : itemData->itemName);

    setPosition(enemy->unit->getPosition());
    scatter = {};
    if (isLabelled()) {
        scatter.x = randomOffset();
        scatter.y = randomOffset();
        // The offset is taken again from the corrected landing point. This needs the unit to stand
        // at the enemy already, as position is the start of the scatter.
        scatter = keepOnScreen(position + scatter) - position;
    }
    waiting = true;
    dropDelay = delay;
    moveRemaining = scatterTime;
    lieRemaining = lieTime;
    // Stops the pick-up of an earlier drop, which could otherwise hide the new one.
    pickRemaining = 0;
    setVisible(false);
}

Vec2 DroppedItem::keepOnScreen(Vec2 landing) const
{
    const engine::Node* field = csbRootNode ? csbRootNode->getParent() : nullptr;
    if (!field)
        return landing;
    const engine::Size screen = CEnv::getInstance()->getDesignSize();
    const auto inside = [](float value, float margin, float length) {
        // With a length of 640 and a margin of 110, a value of 600 becomes 530. The max() keeps
        // the upper bound from falling below the lower one, which clamp() does not allow: a length
        // of 200 gives 110 for both.
        return std::clamp(value, margin, std::max(margin, length - margin));
    };
    // The margins are measured on the screen, so the point goes to world space for the clamping
    // and back to the field afterwards.
    const Vec2 seen = field->toWorld(landing);
    return field->toLocal({inside(seen.x, kLabelHalfWidth, screen.width), inside(seen.y, kLabelHeight, screen.height)});
}

bool DroppedItem::update(float dt)
{
    if (!CUnitBase::update(dt))
        return false;

    if (waiting) {
        dropDelay -= dt;
        if (dropDelay <= 0)
            appear();
        return true;
    }
    if (moveRemaining > 0)
        move(dt);
    if (runsOut(lieRemaining, dt))
        beginPickUp();
    if (runsOut(pickRemaining, dt))
        finishPickUp();
    return true;
}

void DroppedItem::appear()
{
    waiting = false;
    setVisible(true);
    csb->play("drop", false);
    playDropSound(itemData->itemKind);
}

void DroppedItem::move(float dt)
{
    if (lieRemaining > 0) {
        // Each frame adds its share of the whole offset: 95 points over 19 frames are 5 points a
        // frame.
        setPosition(position + scatter * (dt / scatterTime));
    } else if (const auto player = playerUnit.lock()) {
        const Vec2 target = player->getPosition();
        // The share grows as time runs out: with four frames left the item covers 1/4 of the way,
        // then 1/3, 1/2 and the rest. It so keeps an even pace, follows a moving player and ends
        // exactly on the target.
        setPosition(moveRemaining > dt ? position.lerp(target, dt / moveRemaining) : target);
    }
    moveRemaining -= dt;
}

void DroppedItem::beginPickUp()
{
    moveRemaining = flyTime;
    pickRemaining = pickAnimationTime;
    csb->play("pick", false);
}

void DroppedItem::finishPickUp()
{
    setVisible(false);
    if (!isLabelled())
        return;

    // A potion goes to the player without the sound below.
    if (itemData->dataIndex == kPotion) {
        if (const auto player = playerUnit.lock())
            player->gotPotion(kPotion);
        return;
    }
    playSound("got_item.mp3");
    if (const auto bar = statusBar.lock(); bar && itemData->dataIndex == ItemId::Gold)
        bar->updateGainedGold();
}
