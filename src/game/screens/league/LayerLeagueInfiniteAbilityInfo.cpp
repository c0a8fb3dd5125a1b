/*
 * Lists the skills of the league group in a popup, one row per skill. SetupKanvoScene builds all
 * rows once from the scene's first row, and reloadListview fills in their texts and icons. SetData
 * then only folds or unfolds the existing rows for the league it is given, so the rows are never
 * rebuilt.
 */
#include "game/screens/league/LayerLeagueInfiniteAbilityInfo.h"

#include "game/battle/rules/GameRuleBase.h"
#include "game/data/DataSkill.h"
#include "game/data/DataSkillList.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/widgets/UiTextMultiColor.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

REGISTER_SCREEN(LayerLeagueInfiniteAbilityInfo);

namespace {

// This one's name has a break for the battle's button that a list line does without.
constexpr SkillType kSkillWithBrokenName = static_cast<SkillType>(13);
// Out of 255, so every second shown row has a background of about 30% opacity.
constexpr int kOddRowOpacity = 76;

// Replaces each occurrence from left to right and goes on behind the inserted text, so a
// replacement that contains the searched text is not replaced again. The searched text must not be
// empty, as an empty one is found everywhere and the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

void LayerLeagueInfiniteAbilityInfo::SetupKanvoScene()
{
    bindCloseButtons();
    auto* list = find<engine::ui::ListView>("listview");
    list->setScrollBarWidth(0);
    // The first row is cloned as the model before the list is emptied, since the scene's own row
    // goes away with the rest.
    list->setItemModel(list->getItem(0)->clone());
    list->removeAllItems();

    const auto& byGroup = ResourceManager::getInstance()->m_skillList->skillsByGroup;
    const auto [first, last] = byGroup.equal_range(kLeagueSkillGroup);
    m_desc = UiTextMultiColor::create(find<engine::ui::Text>("text_desc_0"));
    // The sentence states how many skills the group holds, whatever league is shown later.
    m_desc->SetString(uiText("ABILITY_LIST_DESC_0", static_cast<int>(std::distance(first, last))));

    for (auto it = first; it != last; ++it) {
        engine::ui::Widget* item = list->pushModelItem();
        // The height is taken while the row is still unfolded, because SetData sets the height of
        // folded rows to 0.
        m_rows.push_back({.skill = it->second,
                          .league = it->second->getLeagueType(),
                          .item = item,
                          .desc = UiTextMultiColor::create(requireChild<engine::ui::Text>(item, "text_skill_desc")),
                          .height = item->getSize().height});
    }
    reloadListview();
}

void LayerLeagueInfiniteAbilityInfo::reloadListview()
{
    for (const ListItemUi& row : m_rows) {
        const DataSkill& skill = *row.skill;
        std::string name = skill.nameText;
        // Once the breaks are spaces, the general replacement below finds none: "A\nB" becomes "A
        // B" here, but "A : B" for the other skills.
        if (skill.type == kSkillWithBrokenName)
            name = replaceAll(name, "\n", " ");
        setChildText(row.item, "text_skill_name", replaceAll(name, "\n", " : "));
        row.desc->SetString(GameRuleBase::getSkillDescText(row.skill, 1));

        auto* maxLevel = requireChild(row.item, "text_max_level");
        // A skill with a single level shows no maximum.
        if (maxLevel && skill.maxLevel < 2) {
            maxLevel->setVisible(false);
        } else if (maxLevel) {
            maxLevel->setVisible(true);
            // The name already has its final text when the two are arranged.
            UiUtil::arrangeWidgets(requireChild(row.item, "text_skill_name"), maxLevel, 5);
            setChildText(row.item, "text_max_level", formatText("(%s : %d)", uiText("MAX_LEVEL"), skill.maxLevel));
        }
        setChildImage(row.item, "skill_bg", UiUtil::getSkillIconBgPath(skill.tier));
        setChildImage(row.item, "skill_icon", UiUtil::getSkillIconPath(skill.type));
        setChildImage(row.item, "league_icon", leagueIconPath(row.league));
    }
}

// Rows of higher leagues fold away; the others stripe by their place among those shown.
void LayerLeagueInfiniteAbilityInfo::SetData(const ScreenData* data)
{
    m_highestLeague = static_cast<LeagueType>(readData(data, "league_type", 0));
    int shown = 0;
    for (const ListItemUi& row : m_rows) {
        const bool listed = row.league <= m_highestLeague;
        row.item->setVisible(listed);
        // Hiding alone would leave the row's size as it was, so its height goes to 0 as well and
        // is restored from the stored one when the row is listed again.
        row.item->setScaleY(listed ? 1 : 0);
        row.item->setSize({row.item->getSize().width, listed ? row.height : 0});
        // Only listed rows advance the count. If the second of three rows is folded, the first
        // gets 255 and the third 76, so the stripes still alternate.
        if (listed)
            requireChild(row.item, "bg")->setOpacity(shown++ % 2 == 0 ? 255 : kOddRowOpacity);
    }
    // The list has to be laid out again once the heights have changed.
    find<engine::ui::ListView>("listview")->layOutItems();
}
