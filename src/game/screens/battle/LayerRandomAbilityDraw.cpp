/*
 * Runs one ability draw as a chain of animations, each step started when the one before has ended.
 * SetData lays out the running battle's offers, OnEnter deals them card by card, and a pick in
 * onButtonSkill turns all cards over, spotlights the chosen one and then hides the rest. The OK
 * button stays disabled until that chain is through, and the ability is granted only in
 * onButtonOk. The steps share m_slots and m_chosen, which points into m_slots.
 */
#include "game/screens/battle/LayerRandomAbilityDraw.h"

#include "framework/core/Log.h"
#include "game/core/CEnv.h"
#include "game/data/DataSkillList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerRandomAbilityDraw);

namespace {

// Dereferences the rule unchecked, which is why SetData and OnEnter first test that a battle is
// running.
GameRuleBase& rule()
{
    return *CEnv::getInstance()->getGameRule();
}

} // namespace

LayerRandomAbilityDraw::LayerRandomAbilityDraw()
    : LayerBase("in_game/portal_luck.csb", {.inGameOrigin = true, .tutorialInput = true})
{
    // Leaving without a pick would lose the ability.
    setBackKeyEnabled(false);
}

void LayerRandomAbilityDraw::SetupKanvoScene()
{
    m_okButton = find<engine::ui::Button>("btn_ok");
    onClick(m_okButton, [this] { onButtonOk(); });
    m_spotlight = find("node_fake");
    m_description = UiTextMultiColor::create(find<engine::ui::Text>("text_desc_sample"));

    const engine::Node* list = find("node_list");
    for (int i = 0; i < std::ssize(m_slots); ++i) {
        m_slots[i].button = requireChild<engine::ui::Button>(list, formatText("btn_%d", i));
        m_slots[i].icon = requireChild<engine::ui::ImageView>(list, formatText("icon_%d", i));
        onClick(m_slots[i].button, [this, i] { onButtonSkill(i); });
    }
}

void LayerRandomAbilityDraw::SetData(const ScreenData*)
{
    if (!CEnv::getInstance()->getGameRule())
        return;
    const int previewCount = rule().previewAbilityCount;
    setText("text_preview_ability", formatText("%s : %d", uiText("PREVIEW_ABILITIY_COUNT"), previewCount));
    m_description->SetString("");
    m_chosen = nullptr;

    const std::vector<SkillType> offers = rule().getRandomAbilitySkills();
    // The loop below reads one offer per slot, so a list of another length must not reach it.
    if (offers.size() != m_slots.size()) {
        engine::stopApplication("the ability draw needs six offers");
        return;
    }
    for (int i = 0; i < std::ssize(m_slots); ++i) {
        Slot& slot = m_slots[i];
        slot.skill = ResourceManager::getInstance()->m_skillList->getData(offers[i]);
        // With a previewCount of 2, slots 0 and 1 show their own icon and slots 2 to 5 the Random
        // one. The background is Hidden for every card, so even a previewed card does not give
        // away its tier yet.
        slot.icon->setPicture(UiUtil::getSkillIconPath(i < previewCount ? offers[i] : SkillType::Random));
        slot.icon->setVisible(true);
        slot.button->setPicture(UiUtil::getSkillIconBgPath(SkillTier::Hidden));
        // A finished draw leaves the buttons untouchable and all but one card hidden, so a new one
        // has to undo both.
        slot.button->setTouchEnabled(true);
        slot.button->setVisible(true);
    }
}

void LayerRandomAbilityDraw::OnEnter()
{
    // The offers come from the running battle; without one the draw closes at once and grants nothing.
    if (!CEnv::getInstance()->getGameRule()) {
        g_warning("the ability draw opened outside a battle and closes");
        HidePopup(this, true);
        return;
    }
    m_okButton->setEnabled(false);
    m_spotlight->setVisible(false);
    playBlocking("show", [this] { deal(0); });
}

// The animations "show2" to "show7" bring in one card each.
void LayerRandomAbilityDraw::deal(int card)
{
    // Card 5 plays "show7" and then calls this with 6, which ends the chain.
    if (card == std::ssize(m_slots))
        return;
    playSound("skill_icon_show.mp3");
    playBlocking(formatText("show%d", card + 2), [this, card] { deal(card + 1); });
}

void LayerRandomAbilityDraw::onButtonSkill(int slot)
{
    if (slot < 0 || slot >= std::ssize(m_slots)) {
        engine::stopApplication("the ability draw has no such slot");
        return;
    }
    m_chosen = &m_slots[slot];
    // Touch goes off for all cards at once, so that a second tap cannot move m_chosen while the
    // reveal runs.
    for (const Slot& each : m_slots)
        each.button->setTouchEnabled(false);

    const auto& skill = m_chosen->skill;
    setText("text_skill_name", skill->nameText);
    m_description->SetString(rule().getSkillDescText(skill));
    setChildImage(m_spotlight, "skill_icon", UiUtil::getSkillIconPath(skill->type));
    setChildImage(m_spotlight, "img_bg", UiUtil::getSkillIconBgPath(skill->tier));
    // The position is copied unconverted from the button's parent, so it fits only while that node
    // and the spotlight are placed in the same coordinate space.
    m_spotlight->setPosition(m_chosen->button->getParent()->getPosition());

    playSound("skill_icon_select.mp3");
    playBlocking("gamble_0", [this] { turnAllFaceUp(); });
}

void LayerRandomAbilityDraw::turnAllFaceUp()
{
    for (const Slot& slot : m_slots) {
        slot.icon->setPicture(UiUtil::getSkillIconPath(slot.skill->type));
        slot.button->setPicture(UiUtil::getSkillIconBgPath(slot.skill->tier));
    }
    playSound("luck_portal_result.mp3");
    playBlocking("gamble_1", [this] { spotlightChoice(); });
}

void LayerRandomAbilityDraw::spotlightChoice()
{
    m_spotlight->setVisible(true);
    playBlocking("gamble_2", [this] { keepOnlyChoice(); });
}

void LayerRandomAbilityDraw::keepOnlyChoice()
{
    m_spotlight->setVisible(false);
    for (const Slot& slot : m_slots) {
        // The choice is recognized by its address, not its skill, so exactly one card stays even
        // if two offers were equal.
        slot.button->setVisible(&slot == m_chosen);
        slot.icon->setVisible(&slot == m_chosen);
    }
    playBlocking("gamble_3", [this] { m_okButton->setEnabled(true); });
}

void LayerRandomAbilityDraw::onButtonOk()
{
    // Without a choice nothing is granted, but the message is still posted and the screen still
    // closes.
    if (engine::verify(m_chosen))
        rule().acquiredSkill(m_chosen->skill->type, SkillFrom::AbilityDraw);
    postMessage("set_pause_button_visible", true);
    playSound("skill_choice_complete.mp3");
    closeAnimated();
}
