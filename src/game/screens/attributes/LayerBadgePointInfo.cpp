#include "game/screens/attributes/LayerBadgePointInfo.h"

#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ListView.h"

REGISTER_SCREEN(LayerBadgePointInfo);

namespace {

constexpr float kIconGap = 4;

} // namespace

void LayerBadgePointInfo::SetupKanvoScene()
{
    for (const char* name : {"auto_back", "btn_close"}) {
        onClick(name, [this] {
            playButtonSound();
            closeAnimated();
        });
    }
}

void LayerBadgePointInfo::updateUi()
{
    const auto* list = find<engine::ui::ListView>("listview");
    int total = 0;
    for (ItemIndex badge = ItemId::FirstBadge; badge <= ItemId::LastBadge; ++badge) {
        const engine::Node* row = list->getItem(ItemId::LastBadge - badge);
        const int points = UserInfoManager::convertBadgeToPoint(badge);
        const int owned = userStore().stack_item[badge].amount;
        setChildText(row, "text_rank_name", uiText(formatText("RANK_NAME_%d", badge - ItemId::FirstBadge)));
        setChildText(row, "text_point", std::to_string(points));
        setChildText(row, "text_my_amount", std::to_string(owned));
        setChildText(row, "text_sum", std::to_string(owned * points));
        total += owned * points;
    }
    engine::verify(total == userStore().stack_item[ItemId::BadgePoint].amount);

    setText("text_total_point", formatText("%s : %d", uiText("TOTAL_BADGE_POINT"), total));
    find("badge_point_icon")->setPositionX(find("text_total_point")->getBoundingBox().minX() - kIconGap);
}
