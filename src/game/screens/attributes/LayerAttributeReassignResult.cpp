/*
 * Lists the attributes of one type with their old and new levels and values, then fades the rows
 * in one after another. The rows are collected from the scene during setup, filled in SetData,
 * hidden in OnEnter and revealed from onShown. A touch blocker is up during the reveal and comes
 * down when the animation ends or the screen hides, whichever is first. Both screens share this
 * code and differ in their scene file and attribute type.
 */
#include "game/screens/attributes/LayerAttributeReassignResult.h"

#include "game/data/UiUtil.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerAttributeReassignResult);
REGISTER_SCREEN(LayerAttributeReassignResult2);

namespace {

constexpr const char* kRevealBlocker = "reveal";
constexpr float kFirstRowDelay = 0.001f;
// Shorter than the fade, so neighbouring rows overlap while they appear.
constexpr float kRowInterval = 0.12f;
constexpr float kRowFadeSeconds = 0.4f;

constexpr engine::Rgba kRaisedColor{0x7b, 0xe3, 0x6b, 0xff};
constexpr engine::Rgba kLoweredColor{0xff, 0x7a, 0x70, 0xff};

void fillRow(const engine::Node* row, enOptionType id, int previousLevel)
{
    // Just the old level is handed over, so the old value is worked out from the id and that
    // level. The new option comes from the saved data, and its kind formats both values.
    ItemOption before{.id = id, .level = previousLevel};
    before.setRealData();
    const ItemOption after = Attributes::saved(id);

    setChildImage(row, "icon", UiUtil::getAttributeButtonIconPath(id));
    setChildText(row, "text_option_title", Attributes::descriptionText(id));
    setChildText(row, "text_prev_level", Attributes::levelText(before.level));
    setChildText(row, "text_new_level", std::to_string(after.level));
    setChildText(row, "text_prev_option_value", Attributes::valueText(before.value, after.kind));
    setChildText(row, "text_new_option_value", Attributes::valueText(after.value, after.kind));

    // This choice lumps an equal level with a lowered one; the loop below corrects that by using
    // white. Going from 3 to 5 gives the raised colour, 5 to 3 the lowered one, and 4 to 4 white.
    const engine::Rgba changeColor = after.level > before.level ? kRaisedColor : kLoweredColor;
    for (const char* name : {"text_new_level", "text_new_option_value"}) {
        if (auto* text = requireChild<engine::ui::Text>(row, name))
            text->setTextColor(after.level == before.level ? engine::Rgba(engine::colors::kWhite) : changeColor);
    }
}

} // namespace

LayerAttributeReassignResult::LayerAttributeReassignResult(const char* sceneFile, AttributeType type)
    : AttributeResultPopup(sceneFile, "CHARACTER_ATTRIBUTE_REASSIGN", "attribute_reassign_popup_closed"),
      attributeType(type)
{
}

void LayerAttributeReassignResult::SetupKanvoScene()
{
    AttributeResultPopup::SetupKanvoScene();
    m_listView = find<engine::ui::ListView>("listview");
    // The rows in the scene are named "0", "1" and so on, and there must be one for each attribute
    // offered. A missing row stops the application instead of shifting the ones after it.
    for (int index = 0; index < Attributes::offeredCount(attributeType); ++index) {
        engine::Node* row = requireChild(m_listView, std::to_string(index));
        if (!row) {
            engine::stopApplication("the reassignment result lacks a row");
            return;
        }
        m_rows.push_back(row);
    }
}

void LayerAttributeReassignResult::SetData(const ScreenData* data)
{
    // The scene has rows for one attribute type, so data for the other type is refused.
    if (!requireCharacter(data) || !engine::verify(readData(data, "attribute_type", attributeType) == attributeType))
        return;
    for (int index = 0; const engine::Node* row : m_rows) {
        // Row 0 shows the first option of the type, row 1 the next id, and so on, which requires
        // the ids of a type to be consecutive. An old level that was not passed counts as 0.
        const enOptionType id = Attributes::firstOf(attributeType) + index++;
        fillRow(row, id, readData(data, formatText("lv_%d", id), 0));
    }
}

void LayerAttributeReassignResult::OnEnter()
{
    // Hidden before the base class starts the entrance, so that no row shows ahead of its turn.
    UiListviewAnimation::HideAllListviewItems(m_listView);
    AttributeResultPopup::OnEnter();
}

void LayerAttributeReassignResult::OnHide()
{
    listviewAnimation.Reset();
    // The screen can be hidden in the middle of the reveal, so the blocker is released here as
    // well as in onListviewAnimationEnded.
    SetTouchBlockerVisible(false, kRevealBlocker);
    AttributeResultPopup::OnHide();
}

void LayerAttributeReassignResult::onShown()
{
    SetTouchBlockerVisible(true, kRevealBlocker);
    listviewAnimation.Play(this, m_listView, ENUM_LISTVIEW_ITEM_ACTION::FadeIn, kFirstRowDelay, kRowInterval,
                           kRowFadeSeconds, [this](engine::ui::ListView*) { onListviewAnimationEnded(); });
    playSound("attribute_multi_result_beep.mp3");
}

void LayerAttributeReassignResult::onListviewAnimationEnded()
{
    SetTouchBlockerVisible(false, kRevealBlocker);
    Play("loop", true);
}
