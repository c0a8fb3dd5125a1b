/*
 * Edits coupon records through five checked boxes, on top of the RecordEditor base. Picking a
 * record fills the boxes from the store, and each accepted box is copied into a member by
 * onBoxChecked. Writing and erasing use those members and not the box texts.
 */
#include "game/screens/operator/LayerServerCouponPopup.h"

#include "game/data/UtilManager.h"
#include "game/record/CUserManager.h"

REGISTER_SCREEN(LayerServerCouponPopup);

namespace {

// These ids tie a box to its case in onBoxChecked; unscoped, so they pass as plain int.
enum EditBoxType : int { Name, ItemList, Quantity, ExpirationDate, UserList };

} // namespace

LayerServerCouponPopup::LayerServerCouponPopup()
    : RecordEditor({"out_game/server_coupon.csb", ServerDataType::Coupon, "enter valid coupon name!"})
{
}

void LayerServerCouponPopup::SetupKanvoScene()
{
    RecordEditor::SetupKanvoScene();
    setupEditBoxUiComponent(Name, "node_name", {}, 20, BoxRules::couponName);
    setupEditBoxUiComponent(ItemList, "node_item_list", {}, 100, BoxRules::itemList);
    setupEditBoxUiComponent(Quantity, "node_quantity", {}, 10, BoxRules::quantity);
    setupEditBoxUiComponent(ExpirationDate, "node_expiration_date", {}, BoxRules::kDateLength, BoxRules::date);
    setupEditBoxUiComponent(UserList, "node_user_list", {}, 200, BoxRules::userList);
}

bool LayerServerCouponPopup::fillFromRecord(int index)
{
    const auto* entry = entryAt(userStore().getServerDb()->coupons, index);
    // No entry at that index: answers false and leaves the boxes untouched.
    if (!entry)
        return false;
    const auto& [name, coupon] = *entry;
    setBoxText(Name, name);
    setBoxText(ItemList, itemListText(coupon->item_set));
    setBoxText(Quantity, std::to_string(coupon->remained_amount));
    setBoxText(ExpirationDate, UtilManager::convertTimetToYYMMDD(coupon->time_limit));
    setBoxText(UserList, userListText(coupon->user_list));
    return true;
}

void LayerServerCouponPopup::onButtonNew()
{
    // The base resets first; then the members are emptied, so values of the previous coupon cannot
    // slip into a new one.
    RecordEditor::onButtonNew();
    _couponName.clear();
    _itemSet.clear();
    _remainedAmount = 0;
    _timeLimit = 0;
    _userList.clear();
}

void LayerServerCouponPopup::onBoxChecked(int type, const EditBoxUiComponent& component)
{
    // A refused text leaves the last accepted value in its member.
    if (!component.isValid)
        return;
    switch (type) {
    case Name: _couponName = component.text; break;
    case ItemList: _itemSet = component.text; break;
    // The quantity and date rules deliver their value as a number, the date as that day's local
    // midnight.
    case Quantity: _remainedAmount = component.number; break;
    case ExpirationDate: _timeLimit = component.number; break;
    case UserList: _userList = component.text; break;
    }
}

void LayerServerCouponPopup::writeRecord()
{
    userStore().flushServerCouponDb(_couponName, _itemSet, _remainedAmount, _timeLimit, _userList);
}

void LayerServerCouponPopup::eraseRecord()
{
    // The name alone picks the coupon to erase.
    userStore().flushServerCouponDbForErase(_couponName);
}
