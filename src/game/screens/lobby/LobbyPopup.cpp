#include "game/screens/lobby/LobbyPopup.h"

#include "game/shell/NativeUtil.h"
#include "platform/engine/ui/Text.h"

void LobbyPopup::OnEnter()
{
    LayerBase::OnEnter();
    playBlocking("show");
}

void LobbyPopup::bindCloseButtons()
{
    for (const char* name : {"auto_back", "btn_close"})
        onButton(name, [this] { onButtonClose(); });
}

void LobbyPopup::onButton(engine::Node* button, Callback handler)
{
    onClick(button, [handler = std::move(handler)] {
        playButtonSound();
        handler();
    });
}

void LobbyPopup::copyText(std::string_view labelName, const std::string& popupKey) const
{
    __NativeUtil::copyToClipboard(find<engine::ui::Text>(labelName)->getText());
    LayerManager::ShowPopup(popupKey);
}
