#pragma once

#include "game/shell/LayerBase.h"
#include "game/shell/home/AssetDisplays.h"

// The asset bar of out-game popups: level, tickets, gold and gems along the top, and a back button. A screen gets one
// by answering true from IsAddLayerCommon.
class LayerOutCommon : public LayerBase {
public:
    LayerOutCommon();

    void SetupKanvoScene() override;
    void Invalidate() override;
    bool OnBtnClick(engine::Node* sender, const std::string& name, const engine::Value& value) override;

    void Show();
    void Close();
    void updateTicket();

    void SetVisibleBackBtn(bool visible);
    void SetBackButtonEnabled(bool enabled);
    void SetPlusButtonEnabled(AssetUiType asset, bool enabled);
    void SetAssetUiVisible(AssetUiType asset, bool visible);

    void onButtonBack();
    void onButtonAsset(AssetUiType asset);

private:
    AssetDisplays m_assets;
    engine::ui::Widget* m_backButton = nullptr;
};
