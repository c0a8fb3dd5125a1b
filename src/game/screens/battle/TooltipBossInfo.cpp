/*
 * Fills the boss tooltip in two independent parts. loadBossCommonInfo takes picture, skill text
 * and timing from the enemy data and the running battle's rule, while loadBossStatInfo takes hit
 * points and armor from the boss object itself. Both write into widgets that initResources has
 * prepared, so tooltips are to be made through create. The screen is used to keep the armor icon
 * and its number centered as a pair.
 */
#include "game/screens/battle/TooltipBossInfo.h"

#include "game/battle/enemies/EnemyDetail.h"
#include "game/battle/rules/GameRuleBase.h"
#include "game/core/CEnv.h"
#include "game/data/DataEnemyList.h"
#include "game/data/InGameObjectInfo.h"
#include "game/data/ResourceManager.h"
#include "game/data/UiUtil.h"
#include "game/shell/LayerBase.h"
#include "game/widgets/UiTextMultiColor.h"
#include "game/widgets/ValueTags.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/Text.h"

#include <cmath>

namespace {

constexpr const char* kArmorPair = "boss_armor";
constexpr float kTimingGap = 5;

// Late bosses of the infinite league outgrow an int.
std::string wholePart(float number)
{
    // "%.0f" alone would round: 1999.7 is cut to 1999 here instead of showing as 2000.
    return formatText("%.0f", std::trunc(number));
}

} // namespace

std::shared_ptr<TooltipBossInfo> TooltipBossInfo::create(engine::Node* node, LayerBase* screen)
{
    auto tooltip = std::make_shared<TooltipBossInfo>(node, screen);
    tooltip->initResources();
    return tooltip;
}

void TooltipBossInfo::initResources()
{
    const engine::Node* panel = getNode();
    // loadBossStatInfo later centers the pair by the same key.
    m_screen->RegisterTwoNodesForArrangement(kArmorPair, requireChild(panel, "icon_armor"),
                                             requireChild(panel, "text_armor"), true);
    for (int line = 0; auto& description : m_descriptions)
        description =
            UiTextMultiColor::create(requireChild<engine::ui::Text>(panel, formatText("text_desc_%d", line++)));
    // The first line is the same for every boss and is set just once; loadBossCommonInfo writes
    // the other two.
    m_descriptions[0]->SetString(uiText("BOSS_SKILL_COMMON"));

    UiUtil::arrangeWidgets(requireChild(panel, "COMMON_SKILL"), requireChild(panel, "COMMON_SKILL_TIMING"), kTimingGap);
    UiUtil::arrangeWidgets(requireChild(panel, "SPECIAL_SKILL"), requireChild(panel, "text_skill_timing"), kTimingGap);
}

void TooltipBossInfo::loadBossCommonInfo(int enemyKey)
{
    const auto boss = ResourceManager::getInstance()->m_enemyList->getData(enemyKey);
    // An unknown key leaves the tooltip showing what it showed before.
    if (!engine::verify(boss))
        return;

    setChildImage(getNode(), "unit_icon", UiUtil::getBossPicturePath(boss->resIndex));
    const auto lines = splitDescription(fillValueTags(boss->skillText, {boss->skillValue1, boss->skillValue2}));
    m_descriptions[1]->SetString(lines[0]);
    m_descriptions[2]->SetString(lines[1]);
    // The timing belongs to the battle's rule, not to the boss, so this needs a running battle.
    setSkillTiming(CEnv::getInstance()->getGameRule()->bossSkillCastTiming);
}

void TooltipBossInfo::loadBossStatInfo(const std::shared_ptr<InGameObjectInfo>& boss)
{
    // No boss and a boss without enemy details are treated alike: both lead to the placeholders.
    const EnemyDetail* stats = boss ? boss->enemyDetail.get() : nullptr;
    requireChild(getNode(), "hp_gage")
        ->setColor(stats ? UiUtil::getHpColor3B(stats->enemyData->hpKind) : engine::colors::kWhite);
    const bool shielded = stats && stats->enemyData->hpKind == EnemyHpType::Shield;
    setChildVisible(getNode(), "icon_hp", !shielded);
    setChildVisible(getNode(), "icon_shield", shielded);
    setChildText(getNode(), "text_hp", stats ? wholePart(stats->maxHp) : "???");
    setChildText(getNode(), "text_armor", stats ? wholePart(stats->armor) : "??");
    // Has to follow the new armor text, since the pair's width depends on it.
    m_screen->ArrangeTwoNodesToCenter(kArmorPair);
}

void TooltipBossInfo::setSkillTiming(int timing)
{
    // A timing of 1 gives the sentence without a number, a timing of 3 the one with 3 filled in.
    setChildText(getNode(), "text_skill_timing",
                 timing < 2 ? uiText("SPECIAL_SKILL_TIMING") : uiText("SPECIAL_SKILL_TIMING_N", timing));
}
