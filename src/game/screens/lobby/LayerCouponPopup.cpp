/*
 * Redeems a coupon code against the coupons held in the server record. The edit box callbacks keep
 * enteredCode in step with what was typed, and onButtonEnter turns it into a stored key, asks
 * findRefusal for a reason against it, and then either shows that reason or books the coupon and
 * shows its items.
 */
#include "game/screens/lobby/LayerCouponPopup.h"

#include "framework/util/StringHelpers.h"
#include "framework/util/UsefulFunction.h"
#include "game/record/CUserManager.h"
#include "game/screens/lobby/RewardViews.h"
#include "game/widgets/UiEditBox.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

REGISTER_SCREEN(LayerCouponPopup);

namespace {

constexpr int kMaxCodeLength = 25;

// The key of the popup that tells why the player cannot have this coupon; null when they can.
const char* findRefusal(const std::string& code)
{
    CUserManager& store = userStore();
    const auto found = store.getServerDb()->coupons.find(code);
    // This test has to come first, as the later ones read the coupon that was found.
    if (found == store.getServerDb()->coupons.end())
        return "coupon_no_exist_code";

    const CouponDb& coupon = *found->second;
    if (store.common.used_coupon.contains(code))
        return "coupon_already_used";
    // An empty user list leaves the coupon open to everyone.
    if (!coupon.user_list.empty() && !coupon.user_list.contains(store.common.uid))
        return "coupon_not_for_you";
    if (coupon.remained_amount <= 0)
        return "coupon_excess_coupon_count";
    // The limit itself still counts as in time.
    if (coupon.time_limit < __UsefulFunction::getCurrentTime())
        return "coupon_excess_coupon_date";
    return nullptr;
}

// Players type codes in small letters, and operators may have named a coupon with capitals.
std::string storedCode(const std::string& typed)
{
    const auto& coupons = userStore().getServerDb()->coupons;
    if (coupons.contains(typed))
        return typed;
    // The typed code is in small letters by now, so "spring" finds a coupon stored as "SPRING". A
    // code without a match goes back as it came, and findRefusal reports it as unknown.
    for (const auto& [code, coupon] : coupons) {
        if (makelowerA(code) == typed)
            return code;
    }
    return typed;
}

} // namespace

void LayerCouponPopup::SetupKanvoScene()
{
    bindCloseButtons();
    onButton("btn_enter_coupon", [this] { onButtonEnter(); });

    m_editBox = UiEditBox::replacePlaceholders(find<engine::ui::ImageView>("img_editbox_rect"),
                                               find<engine::ui::Text>("text_editbox_font"));
    m_editBox->setDelegate(this);
    m_editBox->setMaxLength(kMaxCodeLength);
}

void LayerCouponPopup::OnEnter()
{
    enteredCode.clear();
    m_editBox->setDefaultText(uiText("EDIT_BOX_DEFAULT_TEXT"));
    LobbyPopup::OnEnter();
}

void LayerCouponPopup::editBoxEditingDidBegin(engine::ui::EditBox* box)
{
    // The hint is ordinary text in the box, so it is removed before typing starts, while a code
    // typed earlier stays for editing.
    if (box->getText() != m_editBox->getDefaultText())
        return;
    enteredCode.clear();
    box->setText("");
}

void LayerCouponPopup::editBoxReturn(engine::ui::EditBox* box)
{
    OnEditBoxTextUpdated(box);
    if (enteredCode.empty())
        m_editBox->resetToDefaultText();
}

void LayerCouponPopup::onButtonEnter()
{
    std::string code = makelowerA(enteredCode);
    // Spaces are dropped as well, so "AB 12" is looked up as "ab12".
    replaceA(code, " ", "");
    code = storedCode(code);
    if (const char* refusal = findRefusal(code))
        return LayerManager::ShowPopup(refusal);

    userStore().setCouponData(code);
    // The lookup relies on findRefusal having found this code.
    showReceivedItems(userStore().getServerDb()->coupons.at(code)->item_set,
                      formatText("%s : %s", uiText("COUPON_CODE"), code));
    updateAllAssetLayers();
}
