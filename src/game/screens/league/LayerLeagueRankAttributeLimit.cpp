/*
 * Compares the player's battle attributes with what a cap on their total level leaves of them.
 * SetupKanvoScene ties one scene row to each attribute id. SetData caps a copy of the player's
 * options and has showRow write both versions side by side, coloured where they differ. initUi
 * adds the league's icon and name.
 */
#include "game/screens/league/LayerLeagueRankAttributeLimit.h"

#include "game/data/UiUtil.h"
#include "game/managers/UserInfoManager.h"
#include "game/record/CUserManager.h"
#include "game/record/InGameInfo.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <vector>

REGISTER_SCREEN(LayerLeagueRankAttributeLimit);

namespace {

// Moves a value off zero so that a value just below a whole number is not shown one lower.
constexpr float kNudge = 0.0000001f;
// Values closer than this count as equal, which keeps rounding noise from colouring a row.
constexpr float kSameValue = 0.0001f;

// The casts in valueText cut towards zero, so the step follows the sign: up from zero on, down
// below it.
float nudged(float value)
{
    return value >= 0 ? value + kNudge : value - kNudge;
}

// Percentages are stored as fractions: 0.125 reads "12%" as Percent and "12.5%" as PrecisePercent.
// A kind without a format gives an empty text.
std::string valueText(float value, int kind)
{
    switch (kind) {
    case OptionDataType::Integer: return formatText("%d", static_cast<int>(value));
    case OptionDataType::Percent: return formatText("%d%%", static_cast<int>(value * 100));
    case OptionDataType::PrecisePercent: return formatText("%.1f%%", value * 100);
    case OptionDataType::Decimal:
    case OptionDataType::Factor: return formatText("%.1f", value);
    default: return {};
    }
}

void setColouredText(const engine::Node* row, const char* name, const std::string& text, CommonColor colour)
{
    auto* label = requireChild<engine::ui::Text>(row, name);
    if (!label)
        return;
    // An empty text, as valueText gives for an unknown kind, leaves the label's wording alone and
    // changes only its colour.
    if (!text.empty())
        label->setText(text);
    label->setTextColor(UiUtil::getCommonColor4B(colour));
}

} // namespace

void LayerLeagueRankAttributeLimit::SetupKanvoScene()
{
    bindCloseButtons();
    find<engine::ui::ListView>("listview")->setScrollBarWidth(0);
    auto* icon = find("league_icon");
    // Anchored at the middle of its right edge, the icon extends to the left of its position.
    icon->setAnchor({1, 0.5f});
    RegisterTwoNodesForArrangement("league_title", icon, find("text_league_name"), true);

    for (int id = toInt(enOptionType::BattleAttributeFirst); id <= toInt(enOptionType::BattleAttributeLast); ++id) {
        // The scene names each row by the decimal number of its option id, and every id in the
        // range needs a row.
        engine::Node* row = find(std::to_string(id));
        if (!row) {
            engine::stopApplication("the attribute limits lack a row");
            return;
        }
        const auto option = static_cast<enOptionType>(id);
        m_rows[option] = row;
        setChildImage(row, "icon", UiUtil::getAttributeButtonIconPath(option));
        setChildText(row, "text_option_title", uiText(formatText("ATTRIBUTE_DESC_%d", id)));
    }
}

// Sums all levels and takes the excess over the limit from the lowest ones upwards. With levels 5,
// 3 and 8 and a limit of 12, the excess is 4: the 3 drops to 0, the 5 to 4, and the 8 stays. A
// total within the limit changes nothing.
ItemOptionMap LayerLeagueRankAttributeLimit::capLevels(const ItemOptionMap& attributes, int limit)
{
    ItemOptionMap capped;
    int total = 0;
    for (const auto& [id, option] : attributes) {
        capped[id].copy(&option, false);
        total += option.level;
    }

    // These point into the capped map, which gets no further entries, so lowering a level here
    // changes the result itself.
    std::vector<ItemOption*> lowestFirst;
    for (auto& [id, option] : capped) {
        if (option.level > 0)
            lowestFirst.push_back(&option);
    }
    // The stable sort keeps the map's order among equal levels.
    std::ranges::stable_sort(lowestFirst, {}, &ItemOption::level);

    int excess = total - limit;
    for (ItemOption* option : lowestFirst) {
        if (excess < 1)
            break;
        // An option never gives more than it has, so no level falls below 0.
        const int taken = std::min(option->level, excess);
        option->level -= taken;
        excess -= taken;
    }
    return capped;
}

void LayerLeagueRankAttributeLimit::SetData(const ScreenData* data)
{
    m_league = static_cast<LeagueType>(readData(data, "league_type", 0));
    const ItemOptionMap& own = userStore().character.ability.options;
    // The limit belongs to the league held in the game info, which LeagueLobby::onButtonJoin sets.
    // The league passed in the data decides only the icon and name.
    const int limit = spec(UserInfoManager::getInGameInfo()->leagueType).ability_limit;
    const ItemOptionMap capped = capLevels(own, limit);

    for (const auto& [id, row] : m_rows) {
        const auto mine = own.find(id);
        // An attribute missing from the record is also missing from the capped map, so both
        // columns get a blank option. For the others, at() finds its entry because capLevels keeps
        // every id.
        if (mine == own.end())
            showRow(id, ItemOption{.id = id}, ItemOption{.id = id});
        else
            showRow(id, mine->second, capped.at(id));
    }
}

// The capped option is taken by value, so that working out its data touches neither the caller's
// map nor the player's record.
void LayerLeagueRankAttributeLimit::showRow(enOptionType id, const ItemOption& own, ItemOption capped) const
{
    const engine::Node* row = m_rows.at(id);
    // An attribute that the player lacks is level 0 with the value 0 in both columns.
    const bool owned = userStore().character.ability.options.contains(id);
    // capLevels lowers only the level, so this has to run before the value and kind are read
    // below.
    if (owned)
        capped.setRealData(false);

    const bool levelsDiffer = own.level != capped.level;
    setColouredText(row, "text_prev_level", formatText("Lv.%d", own.level),
                    levelsDiffer ? CommonColor::LightGreen : CommonColor::White);
    setColouredText(row, "text_new_level", formatText("%d", capped.level),
                    levelsDiffer ? CommonColor::LightRed : CommonColor::White);

    // A blank option has no data to take a kind from. Integer makes its value read "0".
    const int kind = owned ? capped.kind : OptionDataType::Integer;
    const float mine = nudged(own.value);
    const float left = nudged(capped.value);
    // The values are compared apart from the levels, so each pair of texts gets its own colours.
    const bool valuesDiffer = std::fabs(mine - left) >= kSameValue;
    setColouredText(row, "text_prev_option_value", valueText(mine, kind),
                    valuesDiffer ? CommonColor::LightGreen : CommonColor::White);
    setColouredText(row, "text_new_option_value", valueText(left, kind),
                    valuesDiffer ? CommonColor::LightRed : CommonColor::White);
}

// Reads the league that SetData stored; before that it is None. The name is set before centring,
// as the pair registered in SetupKanvoScene is placed with its current text.
void LayerLeagueRankAttributeLimit::initUi()
{
    setImage("league_icon", leagueIconPath(m_league));
    setText("text_league_name", leagueName(m_league));
    ArrangeTwoNodesToCenter("league_title");
}
