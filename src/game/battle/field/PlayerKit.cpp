/*
 * Loads the kit's scene, keeps pointers to the parts that PlayerUnit moves and plays, and hands
 * out slashes and floating texts in turn, so that quick repeats use different ones. init collects
 * the parts; setData has to run before PlayerUnit::setUnit, which relies on playerCsb, mapNode and
 * selectionFx.
 */
#include "game/battle/field/PlayerKit.h"

#include "game/battle/field/CUnitBase.h"
#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/Text.h"

using namespace engine;

namespace {

constexpr int kSelectionZ = 9;

const char* attackAnimation(enDirection direction)
{
    switch (direction) {
    case enDirection::Right: return "right";
    case enDirection::Up: return "back";
    case enDirection::Left: return "left";
    case enDirection::Down: return "front";
    default: return nullptr;
    }
}

} // namespace

PlayerKit* PlayerKit::create()
{
    return engine::create<PlayerKit>();
}

bool PlayerKit::init()
{
    if (!CsbPlayer::init("game_object/player_kit.csb"))
        return false;
    setupCsb();
    return true;
}

void PlayerKit::setupCsb()
{
    fakeRoot = requireChild(this, "fake_root");
    nodeNonRotation = requireChild(this, "node_non_rotation");
    nodeRotation = requireChild(this, "node_rotation");
    nodeBottomEffect = requireChild(this, "node_bottom_effect");
    nodeTopEffect = requireChild(this, "node_top_effect");
    nodePlayer = requireChild(nodeRotation, "node_player");
    nodePlayer->removeAllChildren();

    // Stops at the first missing number, so the nodes have to be numbered from 0 without gaps. The
    // same holds for the texts below.
    for (int index = 0; Node* action = nodeTopEffect->findChild(formatText("csb_attack_action_%d", index)); ++index)
        attackActions.push_back({Timeline::of(action), Timeline::of(requireChild(action, "csb_slash"))});
    for (int index = 0; Node* node = nodeTopEffect->findChild(formatText("csb_hurt_text_%d", index)); ++index) {
        const Node* texts = requireChild(node, "node_text");
        deltaHpTexts.push_back({node, Timeline::of(node), requireChild<ui::Text>(texts, "hurt"),
                                requireChild<ui::Text>(texts, "heal"), requireChild<ui::Text>(texts, "exp")});
    }

    hpGauge = requireChild(nodeTopEffect, "hp_gage");
    hpGaugeWidth = hpGauge->getSize().width;
    hpBackground = requireChild(nodeTopEffect, "hp_bg");
    hpText = requireChild(nodeTopEffect, "text_hp");
    shieldTimeline = Timeline::of(requireChild(nodeTopEffect, "csb_fx_shield"));
}

void PlayerKit::setData(const ScreenData& data, Node* map)
{
    playerCsb = CsbPlayer::create(readData(&data, "player_csb_path", ""));
    nodePlayer->removeAllChildren();
    if (playerCsb)
        nodePlayer->addChild(playerCsb);

    mapNode = map;
    // The ring leaves nodeBottomEffect below, so a later call could not find it there. Its
    // laid-out place is saved before PlayerUnit starts to overwrite the position.
    if (!selectionFx) {
        selectionFx = requireChild(nodeBottomEffect, "fx_selection_loop");
        selectionOffset = selectionFx->getPosition();
    }
    mapNode->addChild(selectionFx, kSelectionZ);
    selectionFx->setVisible(false);
}

void PlayerKit::playAttackAction(enDirection direction)
{
    const char* animation = attackAnimation(direction);
    // A direction without an animation does not use up a turn: attackIndex moves on only after a
    // swing.
    if (!animation || attackActions.empty())
        return;
    attackActions[attackIndex].swing->play(animation);
    attackActions[attackIndex].slash->play("slash");
    attackIndex = (attackIndex + 1) % attackActions.size();
}

PlayerKit::DeltaHpTextUi* PlayerKit::getNextDeltaHpTextUi()
{
    if (deltaHpTexts.empty())
        return nullptr;
    // The index moves before it is used, so three texts are handed out as 1, 2, 0.
    textIndex = (textIndex + 1) % deltaHpTexts.size();
    return &deltaHpTexts[textIndex];
}
