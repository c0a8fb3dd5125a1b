/*
 * Hands the figures to AssetDisplays and keeps only the back button for itself. SetupKanvoScene
 * binds both to the scene's nodes, and Show refreshes the figures and the ticket time before it
 * plays its animation. Clicks come in by name through OnBtnClick; the back button posts a message
 * and leaves the reaction to whoever listens.
 */
#include "game/shell/home/LayerOutCommon.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Widget.h"

LayerOutCommon::LayerOutCommon() : LayerBase("common/outgame_common_bar.csb") {}

void LayerOutCommon::SetupKanvoScene()
{
    m_assets.bind(*this);
    m_backButton = find<engine::ui::Widget>("btn_bar_back");
    SetButtonClickCallback(m_backButton, "back");
}

void LayerOutCommon::Invalidate()
{
    m_assets.updateAssets();
}

void LayerOutCommon::updateTicket()
{
    m_assets.updateTicketTime();
}

void LayerOutCommon::Show()
{
    Invalidate();
    updateTicket();
    // Lifts the blocker that an earlier Close put up under this same name, so the two calls must
    // keep the name in step.
    SetTouchBlockerVisible(false, "close");
    Play("show");
}

void LayerOutCommon::Close()
{
    Play("close");
    SetTouchBlockerVisible(true, "close");
}

bool LayerOutCommon::OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value)
{
    if (LayerBase::OnBtnClick(sender, name, value))
        return true;
    if (name == "back")
        onButtonBack();
    return false;
}

void LayerOutCommon::onButtonBack()
{
    playButtonSound();
    postMessage("BACK_BUTTON_CLICK");
}

void LayerOutCommon::onButtonAsset(AssetUiType asset)
{
    playButtonSound();
    // Relies on the order of AssetUiType: whatever lies from Ticket to Gem counts as for sale.
    const bool isForSale = asset >= AssetUiType::Ticket && asset <= AssetUiType::Gem;
    engine::verify(isForSale || (asset == AssetUiType::Level && !m_assets[asset].plusEnabled));
}

void LayerOutCommon::SetVisibleBackBtn(bool visible)
{
    // The scene may have no such button, in which case the call does nothing.
    if (m_backButton)
        m_backButton->setVisible(visible);
}

void LayerOutCommon::SetBackButtonEnabled(bool enabled)
{
    if (m_backButton) {
        m_backButton->setEnabled(enabled);
        m_backButton->setBright(enabled);
    }
}

void LayerOutCommon::SetPlusButtonEnabled(AssetUiType asset, bool enabled)
{
    // Only stores the flag in the display's record; no node is touched here.
    m_assets[asset].plusEnabled = enabled;
}

void LayerOutCommon::SetAssetUiVisible(AssetUiType asset, bool visible)
{
    if (engine::Node* node = m_assets[asset].node)
        node->setVisible(visible);
}
