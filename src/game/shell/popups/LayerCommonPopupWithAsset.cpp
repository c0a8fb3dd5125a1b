/*
 * Reuses the common popup's scene file, but runs the callbacks straight from the clicks. Show
 * fills in the words and picks the button group, while SetAssetInfo fills in the amounts. The two
 * are independent, so amounts stay as they were until SetAssetInfo is called again. Both OK
 * buttons lead to m_onOk, and every button ends in finish, which runs the callback and then hides
 * the popup.
 */
#include "game/shell/popups/LayerCommonPopupWithAsset.h"

#include "game/shell/popups/LayerCommonPopup.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerCommonPopupWithAsset);

namespace {

// The pair name is the key under which setup registers the two nodes and SetAssetInfo later
// arranges them, so both must use the same string.
struct AmountNodes {
    const char* pair;
    const char* icon;
    const char* amount;
};

constexpr AmountNodes kOnlyAmount{"asset", "img_asset_type", "text_asset_amount"};
constexpr AmountNodes kFirstAmount{"asset1", "img_asset_type_0", "text_asset_amount_0"};
constexpr AmountNodes kSecondAmount{"asset2", "img_asset_type_1", "text_asset_amount_1"};

} // namespace

LayerCommonPopupWithAsset::LayerCommonPopupWithAsset()
    : LayerBase(LayerCommonPopup::kSceneFile, {.inGameOrigin = isInGameScene()})
{
}

void LayerCommonPopupWithAsset::SetupKanvoScene()
{
    bindButton("okBtn0", &LayerCommonPopupWithAsset::OnOnlyOkClick);
    bindButton("okBtn1", &LayerCommonPopupWithAsset::OnButtonOk);
    bindButton("cancelBtn", &LayerCommonPopupWithAsset::OnButtonCancel);
    // The shared scene file has a close button, but no handler is bound to it here.
    setShown("btn_close", false);
    m_info = UiTextMultiColor::create(find<engine::ui::Text>("text_info"));
    for (const AmountNodes& nodes : {kOnlyAmount, kFirstAmount, kSecondAmount})
        RegisterTwoNodesForArrangement(nodes.pair, find(nodes.icon), find(nodes.amount), true);
    setVisible(false);
}

// A button missing from the scene is skipped. The handler is captured by value, since it is used
// long after this call has returned.
void LayerCommonPopupWithAsset::bindButton(std::string_view name, void (LayerCommonPopupWithAsset::*handler)())
{
    if (auto* button = find<engine::ui::Widget>(name))
        button->setOnClick([this, handler](engine::ui::Widget*) { (this->*handler)(); });
}

void LayerCommonPopupWithAsset::Show(const std::string& key, PopupCallback onOk, PopupCallback onCancel,
                                     const std::vector<std::string>& arguments)
{
    Play("show");
    m_onOk = std::move(onOk);
    m_onCancel = std::move(onCancel);

    const PopupRecord record = PopupRecord::load(key, arguments);
    m_info->SetString(record.message);
    setText("text_title", record.title);
    // The type has to match exactly. "HIDEALL" equals neither name below, so both groups are
    // hidden; a type outside these three leaves the groups as they were.
    if (record.type == "OKCANCEL" || record.type == "OK" || record.type == "HIDEALL") {
        setShown("okCancel", record.type == "OKCANCEL");
        setShown("onlyOk", record.type == "OK");
    }
    ShowPopup(kName, LayerZOrderPriority::Normal);
}

void LayerCommonPopupWithAsset::SetAssetInfo(int /*firstType*/, int firstAmount, int secondType, int secondAmount)
{
    const auto showAmount = [this](const AmountNodes& nodes, int amount) {
        setText(nodes.amount, withCommas(amount));
        // Must follow setText, because a new amount changes the width of the text: going from 5 to
        // 5000 would leave the pair off centre.
        ArrangeTwoNodesToCenter(nodes.pair);
    };

    // Type 0 counts as a second asset. With a first amount of 500 and a second type of -1, the 500
    // goes to "text_asset_amount" and only "img_asset_1" is shown.
    const bool hasTwo = secondType >= 0;
    showAmount(hasTwo ? kFirstAmount : kOnlyAmount, firstAmount);
    if (hasTwo)
        showAmount(kSecondAmount, secondAmount);
    setShown("img_asset_1", !hasTwo);
    setShown("img_asset_2", hasTwo);
}

// Takes the callback by value, so that one which replaces m_onOk or m_onCancel does not destroy
// itself while running.
void LayerCommonPopupWithAsset::finish(PopupCallback callback)
{
    if (callback)
        callback();
    HidePopup(kName, false);
}
