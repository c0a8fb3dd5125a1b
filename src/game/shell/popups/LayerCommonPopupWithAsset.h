#pragma once

#include "game/shell/LayerBase.h"

class UiTextMultiColor;

// A message popup with one or two amounts under its text, such as a price. Unlike the common popup it keeps its size,
// has no close button and answers at once.
class LayerCommonPopupWithAsset : public LayerBase {
public:
    static constexpr const char* kName = "LayerCommonPopupWithAsset";

    LayerCommonPopupWithAsset();

    void SetupKanvoScene() override;
    bool IsOnResumeCallHide() const override { return false; }

    void Show(const std::string& key, PopupCallback onOk, PopupCallback onCancel,
              const std::vector<std::string>& arguments = {});
    // A negative `secondType` shows the first amount alone. The icons are the scene file's.
    void SetAssetInfo(int firstType, int firstAmount, int secondType, int secondAmount);

    void OnOnlyOkClick() { finish(m_onOk); }
    void OnButtonOk() { finish(m_onOk); }
    void OnButtonCancel() { finish(m_onCancel); }

private:
    void bindButton(std::string_view name, void (LayerCommonPopupWithAsset::*handler)());
    void finish(PopupCallback callback);

    PopupCallback m_onOk;
    PopupCallback m_onCancel;
    std::shared_ptr<UiTextMultiColor> m_info;
};
