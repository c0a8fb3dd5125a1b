#include "game/screens/operator/LayerServerCouponPopup.h"

#include "game/data/UtilManager.h"
#include "game/record/CUserManager.h"

REGISTER_SCREEN(LayerServerCouponPopup);

namespace {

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

void LayerServerCouponPopup::writeRecord()
{
    userStore().flushServerCouponDb(box(Name).text, box(ItemList).text, box(Quantity).number,
                                    box(ExpirationDate).number, box(UserList).text);
}

void LayerServerCouponPopup::eraseRecord()
{
    userStore().flushServerCouponDbForErase(box(Name).text);
}
