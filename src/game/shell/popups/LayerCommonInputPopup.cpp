/*
 * Shows a titled message with an edit box and runs the caller's callback when OK is clicked.
 * SetupKanvoScene creates the one edit box, which Show then resets and reuses, so setup has to
 * come first. The entry stays in the box until the next Show clears it, and GetString and
 * GetNumber read it from there.
 */
#include "game/shell/popups/LayerCommonInputPopup.h"

#include "game/shell/popups/PopupRecord.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerCommonInputPopup);

namespace {

constexpr engine::Size kEditBoxSize{414, 40};

} // namespace

LayerCommonInputPopup::LayerCommonInputPopup()
    : LayerBase("common/popup/textfield_popup.csb",
                {.autoPlay = true, .autoPlayLoops = false, .inGameOrigin = isInGameScene()})
{
}

void LayerCommonInputPopup::SetupKanvoScene()
{
    if (auto* close = find<engine::ui::Widget>("closeBtn"))
        close->setOnClick([this](engine::ui::Widget*) { OnCloseClick(); });
    if (auto* ok = find<engine::ui::Widget>("okBtn0"))
        ok->setOnClick([this](engine::ui::Widget*) { OnOkClick(); });
    createEditBox();
    setVisible(false);
}

// The box has no picture of its own: "Image_5" is its frame.
void LayerCommonInputPopup::createEditBox()
{
    m_editBox = engine::make<engine::ui::EditBox>(kEditBoxSize);
    m_editBox->setName("edit_box");
    m_editBox->setMaxLength(kDefaultMaxLength);
    m_editBox->setDelegate(this);
    // The frame's position is taken over unconverted, so it fits only while the frame shares the
    // box's parent, "Image_1".
    if (const engine::Node* frame = find("Image_5"))
        m_editBox->setPosition(frame->getPosition());
    if (const auto* sample = find<engine::ui::Text>("edit_box_font_info"))
        m_editBox->setStyle(sample->getStyle());
    // The Ref in m_editBox keeps the box alive even if there is no board to hold it.
    if (engine::Node* board = find("Image_1"))
        board->addChild(m_editBox);
}

void LayerCommonInputPopup::Show(const std::string& key, PopupCallback onOk, int maxLength)
{
    Play(false);
    m_onOk = std::move(onOk);

    // A length of 0 or -5 becomes 20, while 1 stays 1.
    m_editBox->setMaxLength(maxLength < 1 ? kDefaultMaxLength : maxLength);
    // Reads the limit back from the box, so it has to follow setMaxLength to name the right
    // number.
    m_editBox->setPlaceholder(uiText("UI_CHAT_INPUT_EXPLAIN", m_editBox->getMaxLength()));
    m_editBox->setText("");

    const PopupRecord record = PopupRecord::load(key);
    setText("Text_Content", record.message);
    setText("Text_Title", record.title);
    if (record.type == "OKCANCEL") {
        setShown("okCancel", true);
        setShown("onlyOk", false);
    } else if (record.type == "OK") {
        setShown("onlyOk", true);
    }
    ShowPopup(kName, LayerZOrderPriority::Normal);
}

int LayerCommonInputPopup::GetNumber() const
{
    return Util::String(GetString()).AsInt();
}

void LayerCommonInputPopup::OnOkClick()
{
    // The local copy keeps the callback alive while it runs, even if it replaces m_onOk. It runs
    // before the popup is hidden, with the entry still in the box.
    if (const PopupCallback callback = m_onOk)
        callback();
    HidePopup(kName, false);
}

void LayerCommonInputPopup::OnCloseClick()
{
    // Closing drops the entry silently: the caller's callback is not run.
    HidePopup(kName, false);
}
