/*
 * Breaks the player's badge points down by badge kind: the worth of one badge, the number owned
 * and the product, with the total over all kinds. Setup looks up the nodes of each row once and
 * keeps them in lineItems; updateUi, which SetData calls, then fills them from the user store.
 * Setup must therefore come first.
 */
#include "game/screens/attributes/LayerBadgePointInfo.h"

#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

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
    badgeIcon = find("badge_point_icon");
    totalPointText = find<engine::ui::Text>("text_total_point");
    listView = find<engine::ui::ListView>("listview");
    // Counts down so that the highest badge lands in row 0, while badgeRank counts up from the
    // lowest. With four kinds, rows 0 to 3 would hold ranks 3 to 0.
    for (ItemIndex badge = ItemId::LastBadge; badge >= ItemId::FirstBadge; --badge) {
        const engine::Node* row = listView->getItem(ItemId::LastBadge - badge);
        lineItems.push_back({
            .badgeItemIndex = badge,
            .badgeRank = badge - ItemId::FirstBadge,
            .rowIcon = requireChild(row, "icon"),
            .rankNameText = requireChild<engine::ui::Text>(row, "text_rank_name"),
            .pointText = requireChild<engine::ui::Text>(row, "text_point"),
            .amountText = requireChild<engine::ui::Text>(row, "text_my_amount"),
            .sumText = requireChild<engine::ui::Text>(row, "text_sum"),
        });
    }
}

void LayerBadgePointInfo::updateUi()
{
    // A row that lacks one of its texts skips that text, but its badges still count towards the
    // total.
    const auto show = [](engine::ui::Text* text, const std::string& string) {
        if (text)
            text->setText(string);
    };
    int total = 0;
    for (const ListLineItem& line : lineItems) {
        const int points = UserInfoManager::convertBadgeToPoint(line.badgeItemIndex);
        const int owned = userStore().stack_item[line.badgeItemIndex].amount;
        show(line.rankNameText, uiText(formatText("RANK_NAME_%d", line.badgeRank)));
        show(line.pointText, std::to_string(points));
        show(line.amountText, std::to_string(owned));
        show(line.sumText, std::to_string(owned * points));
        total += owned * points;
    }
    // The badge point balance is stored separately from the badges, and the two must agree: 3
    // badges worth 10 and 2 worth 25 require a balance of 80.
    engine::verify(total == userStore().stack_item[ItemId::BadgePoint].amount);

    show(totalPointText, formatText("%s : %d", uiText("TOTAL_BADGE_POINT"), total));
    // Placed after the text is set, because the left edge of the text moves with its length.
    badgeIcon->setPositionX(totalPointText->getBoundingBox().minX() - kIconGap);
}
