/*
 * Runs a popup from its entrance to its closing message, with one flag joining the ways out.
 * OnEnter() sets the flag; the close button and OnHide() both go through postClosingMessage(), so
 * whichever comes second posts nothing.
 */
#include "game/screens/attributes/AttributeResultPopup.h"

#include "game/widgets/TitleLines.h"
#include "platform/engine/base/Diagnostics.h"

#include <utility>

namespace {

constexpr int kLastCharacterType = 3;

} // namespace

void AttributeResultPopup::SetupKanvoScene()
{
    onClick("auto_back", [this] { onButtonClose(); });
}

void AttributeResultPopup::SetupKanvoSceneAfterAutoLabel()
{
    placeTitleLines(this, m_titleName);
}

bool AttributeResultPopup::requireCharacter(const ScreenData* data)
{
    const int character = readData(data, "character_type", 0);
    // Types 0 to 3 pass; -1 or 4 stops the application.
    if (character >= 0 && character <= kLastCharacterType)
        return true;
    engine::stopApplication(formatText("there is no character %d", character));
    return false;
}

void AttributeResultPopup::OnEnter()
{
    m_owesClosingMessage = true;
    playSound("attribute_result_popup.mp3");
    playBlocking("show", [this] { onShown(); });
}

void AttributeResultPopup::OnHide()
{
    Stop();
    postClosingMessage();
}

void AttributeResultPopup::onButtonClose()
{
    playButtonSound();
    closeAnimated();
    postClosingMessage();
}

void AttributeResultPopup::postClosingMessage()
{
    // The flag is cleared before the message goes out, so a handler that leads back here does not
    // post it twice.
    if (std::exchange(m_owesClosingMessage, false))
        postMessage(m_closingMessage);
}
