/*
 * Takes a nickname from an edit box, checks it and writes it to the player's record. The edit box
 * callbacks copy the text into m_nickname, and the complete button works from that member rather
 * than from the box. Only a name that passes verifyNickname is stored, flushed and announced to
 * other layers. The popup that reports success then closes this layer through its callback.
 */
#include "game/screens/login/LayerSetNicknamePopup.h"

#include "framework/util/StringHelpers.h"
#include "framework/util/UsefulFunction.h"
#include "game/data/ResourceManager.h"
#include "game/record/CUserManager.h"
#include "game/widgets/NicknameText.h"
#include "game/widgets/UiEditBox.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerSetNicknamePopup);

namespace {

// What the rankings have room for, whatever the box lets the player type.
constexpr int kMaxNicknameLength = 12;

} // namespace

LayerSetNicknamePopup::LayerSetNicknamePopup() : LayerBase("out_game/set_nickname_popup.csb")
{
    // The constant lists its strings with spaces between them, so a space cannot be an entry of
    // its own. Space and line break are therefore added by hand.
    splitA(" ", ResourceManager::GetConstantString("NICKNAME_EXCEPT_CHARACTERS"), m_forbiddenStrings);
    m_forbiddenStrings.insert(m_forbiddenStrings.end(), {"\n", " "});
}

void LayerSetNicknamePopup::SetupKanvoScene()
{
    for (const char* name : {"auto_back", "btn_close"}) {
        onClick(name, [this] {
            playButtonSound();
            onButtonClose();
        });
    }
    onClick("btn_complete", [this] {
        playButtonSound();
        onButtonComplete();
    });

    const engine::Node* field = find("node_nickname");
    m_editBox = UiEditBox::replacePlaceholders(requireChild<engine::ui::ImageView>(field, "img_editbox_rect"),
                                               requireChild<engine::ui::Text>(field, "text_editbox_font"));
    m_editBox->setDelegate(this);
    m_editBox->setDefaultText(uiText("TOUCH_HERE"));
    m_editBox->setMaxLength(ResourceManager::GetConstantInt("MAX_NICKNAME_CHARACTER"));
}

void LayerSetNicknamePopup::editBoxEditingDidBegin(engine::ui::EditBox* box)
{
    // The hint is ordinary text in the box, so it has to be cleared before the player types, or it
    // would become part of the name.
    if (box == m_editBox && box->getText() == m_editBox->getDefaultText())
        box->setText("");
}

void LayerSetNicknamePopup::editBoxTextChanged(engine::ui::EditBox*, const std::string& text)
{
    m_nickname = text;
    // Only the kept name loses its spaces and line breaks, not the text in the box: "a b" is kept
    // as "ab".
    std::erase_if(m_nickname, [](char c) { return c == ' ' || c == '\n' || c == '\r'; });
}

void LayerSetNicknamePopup::editBoxReturn(engine::ui::EditBox* box)
{
    if (box != m_editBox)
        return;
    // On return the text is taken as it stands, so a space in it reaches verifyNickname, which
    // refuses it.
    m_nickname = box->getText();
    if (m_nickname.empty())
        m_editBox->resetToDefaultText();
}

// The checks stop at the first problem, so the player sees one popup at a time.
bool LayerSetNicknamePopup::verifyNickname() const
{
    if (m_nickname.empty()) {
        LayerManager::ShowPopup("enter_any_nickname");
        return false;
    }
    if (__UsefulFunction::getTextNumbers(m_nickname) > kMaxNicknameLength) {
        LayerManager::ShowPopup("max_character_excess");
        return false;
    }
    for (const std::string& forbidden : m_forbiddenStrings) {
        // A forbidden string counts anywhere in the name, even inside a word.
        if (m_nickname.find(forbidden) != std::string::npos) {
            LayerManager::ShowPopup("found_forbidden_characters", forbidden);
            return false;
        }
    }
    // What the game cannot draw as it was typed would be shown to everyone as something else.
    if (const std::optional<std::string> undrawable = undrawableInNickname(m_nickname)) {
        LayerManager::ShowPopup("nickname_cannot_be_drawn", *undrawable);
        return false;
    }
    return true;
}

void LayerSetNicknamePopup::onButtonComplete()
{
    if (!verifyNickname())
        return;

    // stackDataToFlush is given the path of the field and not its value, so the record has to hold
    // the new name first.
    userStore().common.nick = m_nickname;
    userStore().stackDataToFlush("common", "nick");
    userStore().flushStackedDbEntry();
    postMessage("update_nickname");
    LayerManager::ShowPopup("success_to_setup_nickname", [this] { onButtonClose(); });
}
