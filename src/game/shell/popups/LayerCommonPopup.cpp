/*
 * Takes each showing through a fixed course: Show stores the record and callbacks and plays
 * "show", a click stores m_answer and plays "close", and the end of that animation runs the
 * matching callback and hides the popup. The back event skips the animation and answers with
 * cancel. The layout is measured once at setup, and resizeContents starts from those measures each
 * time, so that growth never adds up from one showing to the next.
 */
#include "game/shell/popups/LayerCommonPopup.h"

#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

REGISTER_SCREEN(LayerCommonPopup);

LayerCommonPopup::LayerCommonPopup() : LayerBase(kSceneFile, {.inGameOrigin = isInGameScene(), .tutorialInput = true})
{
}

void LayerCommonPopup::SetupKanvoScene()
{
    bindClick("okBtn0", "ok");
    bindClick("okBtn1", "ok");
    bindClick("cancelBtn", "cancel");
    bindClick("btn_close", "close");
    setChildText(find("okBtn0"), "text", uiText("UI_OK"));
    setChildText(find("okBtn1"), "text", uiText("UI_OK"));
    setChildText(find("cancelBtn"), "text", uiText("UI_CANCEL"));

    m_info = UiTextMultiColor::create(find<engine::ui::Text>("text_info"));
    rememberLayout();
    // OnAniEnded depends on these two registrations: the end of "show" lifts the touch blockers,
    // and the end of "close" delivers the answer.
    SetAnimationEndCallFunc("show");
    SetAnimationEndCallFunc("close");
    setVisible(false);
}

void LayerCommonPopup::rememberLayout()
{
    // Each share says how much of the board's growth a node follows: 0.5 keeps it in the middle, 1
    // keeps it at the far edge and 0 leaves it in place.
    constexpr std::pair<const char*, engine::Vec2> kFollowers[] = {
        {"text_title", {0.5f, 1}}, {"btn_close", {1, 1}}, {"onlyOk", {0.5f, 0}}, {"okCancel", {0.5f, 0}}};

    m_baseTextSize = m_info->GetText()->getBoundingBox().size;
    for (const char* name : {"bg", "img_board"}) {
        // Nodes missing from the scene are left out of the lists, so resizeContents needs no null
        // checks.
        if (engine::Node* node = find(name))
            m_panels.push_back({node, node->getSize()});
    }
    for (const auto& [name, share] : kFollowers) {
        if (engine::Node* node = find(name))
            m_followers.push_back({node, node->getPosition(), share});
    }
}

void LayerCommonPopup::Show(const std::string& key, const std::vector<std::string>& arguments, const std::string& okKey,
                            const std::string& cancelKey)
{
    Show(key, nullptr, nullptr, arguments, okKey, cancelKey);
}

void LayerCommonPopup::Show(const std::string& key, PopupCallback onOk, const std::vector<std::string>& arguments,
                            const std::string& okKey, const std::string& cancelKey)
{
    Show(key, std::move(onOk), nullptr, arguments, okKey, cancelKey);
}

void LayerCommonPopup::Show(const std::string& key, PopupCallback onOk, PopupCallback onCancel,
                            const std::vector<std::string>& arguments, const std::string& okKey,
                            const std::string& cancelKey)
{
    // Holds off touches until the opening animation ends, so that no click answers a half-open
    // popup.
    SetTouchBlockerVisible(true, "show");
    Play("show");
    m_onOk = std::move(onOk);
    m_onCancel = std::move(onCancel);
    m_answer = Answer::None;
    // Lets finish notice that a callback has shown the popup again.
    ++m_showings;

    m_record = PopupRecord::load(key, arguments);
    // The text must be set before resizeContents, which takes the board's growth from the text's
    // new size.
    m_info->SetString(m_record.message);
    setText("text_title", m_record.title);
    showButtons(okKey, cancelKey);
    resizeContents();
    ShowPopup(kName, LayerZOrderPriority::CommonPopup);
}

void LayerCommonPopup::showButtons(const std::string& okKey, const std::string& cancelKey)
{
    // "OKCANCEL" contains "OK" as well, so the longer word is tested first and rules out the
    // single button.
    const bool hasTwo = m_record.typeContains("OKCANCEL");
    const bool hasOne = !hasTwo && m_record.typeContains("OK");
    if (hasTwo) {
        setChildText(find("okBtn1"), "text", uiText(okKey));
        setChildText(find("cancelBtn"), "text", uiText(cancelKey));
    } else if (hasOne) {
        setChildText(find("okBtn0"), "text", uiText(okKey));
    }
    // A plain "HIDEALL" gets here with both flags false, which hides both button groups.
    if (hasTwo || hasOne || m_record.typeContains("HIDEALL")) {
        setShown("okCancel", hasTwo);
        setShown("onlyOk", hasOne);
    }
    setShown("btn_close", m_record.typeContains("CLOSE"));
}

void LayerCommonPopup::resizeContents()
{
    engine::ui::Text* text = m_info->GetText();
    engine::Size growth = text->getSize() - m_baseTextSize;
    // The board never gets narrower than in the scene file, but it may get shorter. With a base
    // text of 300 by 100 and a new one of 260 by 60, the growth is 0 by -40, and a panel of 400 by
    // 300 becomes 400 by 260.
    growth.width = std::max(growth.width, 0.0f);

    for (const auto& [node, baseSize] : m_panels)
        node->setSize(baseSize + growth);
    // Comes after the panels are resized, in case the text's parent is one of them.
    text->setPosition(text->getParent()->getSize().center());
    // With a growth of 40 by 20, "btn_close" moves by (40, 20), "text_title" by (20, 20) and the
    // button groups by (20, 0).
    for (const auto& [node, basePosition, share] : m_followers)
        node->setPosition(basePosition + engine::Vec2(growth.width * share.x, growth.height * share.y));
}

bool LayerCommonPopup::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;

    if (const Answer answer = answerTo(name); answer != Answer::None) {
        // Keeps a second click from changing the answer while the closing animation plays. The
        // blocker stays up until the next showing has opened.
        SetTouchBlockerVisible(true, "button");
        playButtonSound();
        // Only noted here; OnAniEnded reads it when "close" has played.
        m_answer = answer;
        Play("close");
    }
    return false;
}

LayerCommonPopup::Answer LayerCommonPopup::answerTo(const std::string& clickName) const
{
    if (clickName == "ok")
        return Answer::Ok;
    if (clickName == "cancel")
        return Answer::Cancel;
    // Only "close" gets past this test. Its meaning depends on the record: a type without any
    // "OK", such as "CLOSE", makes it a cancel.
    if (clickName != "close")
        return Answer::None;
    // Where OK is the only choice, closing is choosing it.
    return m_record.typeContains("OK") && !m_record.typeContains("OKCANCEL") ? Answer::Ok : Answer::Cancel;
}

void LayerCommonPopup::OnAniEnded(const std::string& name)
{
    if (name == "close") {
        finish(m_answer == Answer::Ok ? m_onOk : cancelCallback());
    } else if (name == "show") {
        SetTouchBlockerVisible(false, "show");
        // Still up if the previous showing was ended by a button.
        SetTouchBlockerVisible(false, "button");
        m_info->SetString(m_record.message);
    }
}

// Whoever waits for an answer gets one. After a button, the end of the closing animation gives it.
void LayerCommonPopup::OnHiddenByBackEvent()
{
    if (m_answer != Answer::None)
        return;
    // Set before the callback runs, because a callback that shows the popup again resets the
    // answer to None. Set afterwards, it would mark the new showing as already answered.
    m_answer = Answer::Cancel;
    if (const PopupCallback callback = cancelCallback())
        callback();
}

PopupCallback LayerCommonPopup::cancelCallback() const
{
    // The type must be exactly "HIDEALL" here; a longer type that merely contains the word keeps
    // its cancel callback.
    return m_record.type == "HIDEALL" ? nullptr : m_onCancel;
}

// Takes a copy of the callback, which may replace itself by showing the popup again.
void LayerCommonPopup::finish(PopupCallback callback)
{
    // If this is showing 3 and the callback calls Show, m_showings becomes 4 and the popup stays
    // up. Without the comparison the new message would be hidden at once.
    const int showing = m_showings;
    if (callback)
        callback();
    if (m_showings == showing)
        HidePopup(kName, false);
}
