/*
 * Wraps the scene's title, text and close button in widgets and fills both labels from the screen
 * data. SetupKanvoScene must run before SetData, which uses the labels without a check. The close
 * button reports through OnBtnClick as "close", so the base class gets the click first and can
 * take it.
 */
#include "game/screens/lobby/LayerSimpleInfoPopup.h"

#include "game/shell/UiCloseButton.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerSimpleInfoPopup);

namespace {

// A literal text wins over a key: with both "title" and "title_key" given, the key is not read.
// With neither, verify fails and the label keeps what it has.
void fill(UiTextMultiColor& label, const ScreenData* data, std::string_view textName, std::string_view keyName)
{
    if (findData(data, textName))
        label.SetString(readData(data, textName, ""));
    else if (engine::verify(findData(data, keyName)))
        label.SetString(uiText(readData(data, keyName, "")));
}

} // namespace

void LayerSimpleInfoPopup::SetupKanvoScene()
{
    m_closeButton = UiCloseButton::create(find("csb_btn_close"));
    m_closeButton->setClickCallback(this, [this](engine::Node* sender) { OnBtnClick(sender, "close", {}); });
    m_title = UiTextMultiColor::create(find<engine::ui::Text>("text_title"));
    m_info = UiTextMultiColor::create(find<engine::ui::Text>("text_info"));
}

void LayerSimpleInfoPopup::SetData(const ScreenData* data)
{
    fill(*m_title, data, "title", "title_key");
    fill(*m_info, data, "info", "info_key");
}

void LayerSimpleInfoPopup::OnEnter()
{
    playBlocking("show");
}

bool LayerSimpleInfoPopup::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;
    if (name == "close")
        onButtonClose();
    return false;
}
