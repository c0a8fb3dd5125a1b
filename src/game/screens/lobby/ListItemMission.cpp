/*
 * Fills a mission row from its quest data: a title, with the colour and icon of a game mode where
 * missionTitle supplies a look, and the icon of the attribute given as reward.
 */
#include "game/screens/lobby/ListItemMission.h"

#include "game/data/DataQuest.h"
#include "game/data/UiUtil.h"
#include "game/managers/QuestManager.h"
#include "game/screens/lobby/QuestText.h"
#include "game/widgets/ScreenHelpers.h"
#include "game/widgets/UiTextMultiColor.h"

void ListItemMission::showDetails(const QuestInfo& quest, const engine::Node* content, UiTextMultiColor& title)
{
    const auto [text, look] = QuestText::missionTitle(*quest.questData);
    // Without a look, the title's default colour and the mode icon are left as they are.
    if (look) {
        title.SetDefaultColor(UiUtil::convertHexStringToColor4B(look->color));
        setChildImage(content, "game_mode_icon", UiUtil::getGameModeIconPath(look->mode));
    }
    title.SetString(text);

    const auto attribute = static_cast<enOptionType>(quest.questData->rewardType);
    setChildImage(content, "item_icon", UiUtil::getMissionRewardIconPath(attribute));
}
