/*
 * Shows the player's level, tickets, gold and gems in the asset nodes of a screen. bind() looks up
 * the nodes once and has to run before the updates have anything to draw on; a part the screen
 * lacks stays unset and is passed over. The update methods then read the player's record afresh
 * and send their text and gauge through show().
 */
#include "game/shell/home/AssetDisplays.h"

#include "game/managers/PreparedBigInteger.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Text.h"

namespace {

// Indexed by AssetUiType, so the order must follow that enum.
constexpr const char* kNodeNames[kAssetUiTypeCount] = {"node_level", "node_ticket", "node_gold", "node_gem"};
constexpr int kSecondsPerMinute = 60;

int amountOf(ItemIndex item)
{
    const auto& stacks = userStore().stack_item;
    const auto found = stacks.find(item);
    // An item the player has no stack of counts as 0.
    return found == stacks.end() ? 0 : found->second.amount;
}

float percentOf(float part, int whole)
{
    // The division is done in float, so 5 of 20 gives 25. `whole` must not be 0, and the result is
    // not limited to 100.
    return part / static_cast<float>(whole) * 100;
}

} // namespace

void AssetDisplays::bind(LayerBase& screen)
{
    for (int index = 0; index < kAssetUiTypeCount; ++index) {
        const auto asset = static_cast<AssetUiType>(index);
        AssetUi& ui = (*this)[asset];
        ui.node = screen.find(kNodeNames[index]);
        if (!ui.node)
            continue;

        ui.value = ui.node->findChild<engine::ui::Text>("text_value");
        ui.remainedTime = ui.node->findChild<engine::ui::Text>("text_remained_time");
        ui.gauge = ui.node->findChild<engine::ui::LoadingBar>("gage");
        // Blanks the sample text of the layout until the first update.
        show(asset, "");
        if (ui.remainedTime)
            ui.remainedTime->setText("");
        // The index goes along with the click, so one callback name serves all assets. The level
        // cannot be bought and gets no callback.
        if (engine::Node* buy = ui.node->findChild("btn_buy"); buy && asset != AssetUiType::Level)
            screen.SetButtonClickCallback(buy, "asset", index);
    }
}

void AssetDisplays::show(AssetUiType asset, const std::string& value, float percent)
{
    const AssetUi& ui = (*this)[asset];
    if (ui.value)
        ui.value->setText(value);
    if (ui.gauge)
        ui.gauge->setPercent(percent);
}

void AssetDisplays::updateLevel()
{
    const CharacterDb& character = userStore().character;
    float percent = 0;
    // The gauge measures progress to the next level: 30 points where level + 1 needs 120 give 25.
    // At the highest level there is no next one to look up, and the gauge stays at 0.
    if (character.level < PreparedBigInteger::kMaxCharacterLevel)
        percent = percentOf(character.exp, PreparedBigInteger::getInstance()->getCharacterExp(character.level + 1));
    show(AssetUiType::Level, std::to_string(character.level), percent);
}

void AssetDisplays::updateAssets()
{
    constexpr int kCap = UserInfoManager::kTicketCap;
    const int tickets = amountOf(ItemId::Ticket);
    show(AssetUiType::Ticket, formatText("%d/%d", tickets, kCap), percentOf(static_cast<float>(tickets), kCap));
    show(AssetUiType::Gold, std::to_string(amountOf(ItemId::Gold)));
    show(AssetUiType::Gem, std::to_string(amountOf(ItemId::Gem)));
    updateLevel();
}

void AssetDisplays::updateTicketTime()
{
    engine::ui::Text* timer = (*this)[AssetUiType::Ticket].remainedTime;
    if (!timer)
        return;
    const int seconds = UserInfoManager::getInstance()->getRemainedTicketGetTime();
    // The timer shows only while there is time left to wait; at 0 or below it is hidden and its
    // text left as it was.
    timer->setVisible(seconds > 0);
    // Seconds are padded to two digits: 125 gives "2:05".
    if (seconds > 0)
        timer->setText(formatText("%d:%02d", seconds / kSecondsPerMinute, seconds % kSecondsPerMinute));
}
