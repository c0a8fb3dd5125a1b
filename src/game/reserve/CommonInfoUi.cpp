/*
 * Runs a panel of four tabs. create makes one page object per tab, ties each to its button and
 * node, and binds the texts of the common and drop rate pages. openTab then switches which page is
 * visible, remembers it for openLastTab and hands the skill and stat pages to their own open
 * methods. Flags on each page carry over between calls whether it has been opened and whether a
 * refresh is wanted.
 */
#include "game/reserve/CommonInfoUi.h"

#include "game/reserve/OptionRows.h"
#include "platform/engine/ui/Text.h"

namespace {

struct TabNames {
    const char* button;
    const char* page;
};
// Indexed by the number of the TabType, so the rows must stay in the order of that enum.
constexpr TabNames kTabNames[CommonInfoUi::kTabCount] = {{"btn_skill", "node_skill"},
                                                         {"btn_common", "node_common"},
                                                         {"btn_drop_rate", "node_drop_rate"},
                                                         {"btn_stat_info", "node_stat_info"}};
constexpr int kColumnCount = 3;
constexpr int kDropRankCount = 7;

engine::ui::Text* text(const engine::Node* page, std::string_view row, std::string_view name)
{
    // Rows reuse the same child names, such as "text" and "value", so the row is found first and
    // the text is looked up inside it.
    return requireChild<engine::ui::Text>(requireChild(page, row), name);
}

void hideListBar(const engine::Node* page)
{
    if (auto* list = requireChild<engine::ui::ListView>(page, "listview"))
        list->setScrollBarWidth(0);
}

} // namespace

std::shared_ptr<CommonInfoUi> CommonInfoUi::create(engine::Node* node)
{
    auto info = std::make_shared<CommonInfoUi>();
    info->m_node = node;
    info->initResources();
    return info;
}

void CommonInfoUi::initResources()
{
    // All four pages must be in the map before the loop below, which dereferences each one.
    m_pages[TabType::Skill] = std::make_shared<SkillTabPage>();
    // The typed pointers are kept because the map holds the pages as TabPageBase, while the bind
    // methods need the fields of the derived types.
    auto common = std::make_shared<CommonTabPage>();
    auto drops = std::make_shared<DropRateTabPage>();
    m_pages[TabType::Common] = common;
    m_pages[TabType::DropRate] = drops;
    m_pages[TabType::StatInfo] = std::make_shared<StatInfoTabPage>();
    for (int tab = 0; tab < kTabCount; ++tab) {
        TabPageBase& page = *m_pages[static_cast<TabType>(tab)];
        page.tabButton = requireChild<engine::ui::Widget>(m_node, kTabNames[tab].button);
        page.pageNode = requireChild(m_node, kTabNames[tab].page);
    }
    bindCommonPage(*common);
    bindDropRatePage(*drops);
}

void CommonInfoUi::bindCommonPage(CommonTabPage& page)
{
    hideListBar(page.pageNode);
    page.enemyHpText = text(page.pageNode, "enemy_hp", "text");
    page.eliteEnemyChanceText = text(page.pageNode, "elite_enemy_chance", "text");
    page.doubleExpChanceText = text(page.pageNode, "double_exp_chance", "text");
    page.enemyHpValue = text(page.pageNode, "enemy_hp", "value");
    page.eliteEnemyChanceValue = text(page.pageNode, "elite_enemy_chance", "value");
    page.doubleExpChanceValue = text(page.pageNode, "double_exp_chance", "value");
}

void CommonInfoUi::bindDropRatePage(DropRateTabPage& page)
{
    hideListBar(page.pageNode);
    for (int column = 0; column < kColumnCount; ++column) {
        // Column 0 gives "value_0", the same child name in every row of the page.
        const std::string name = formatText("value_%d", column);
        page.dropRate[column] = text(page.pageNode, "drop_rate", name);
        page.dropAmount[column] = text(page.pageNode, "drop_amount", name);
        page.goldDropAmount[column] = text(page.pageNode, "gold_drop_amount", name);
        // Ranks 0 to 6 each have a row of their own, from "item_rank_0" to "item_rank_6", with the
        // same three columns.
        for (int rank = 0; rank < kDropRankCount; ++rank)
            page.itemRankDrops[rank][column] = text(page.pageNode, formatText("item_rank_%d", rank), name);
        page.bonusItemDrop[column] = text(page.pageNode, "bonus_item_drop", name);
        page.doubleGoldChance[column] = text(page.pageNode, "double_gold_chance", name);
    }
}

void CommonInfoUi::openTab(TabType tab, bool refresh)
{
    const auto found = m_pages.find(tab);
    if (found == m_pages.end())
        return;
    // Each page is updated, not just the old and new ones, so exactly one tab ends up chosen
    // whatever was open before. Disabling the open tab's button keeps it from being pressed again.
    for (const auto& [type, page] : m_pages) {
        if (page->tabButton)
            page->tabButton->setEnabled(type != tab);
        if (page->pageNode)
            page->pageNode->setVisible(type == tab);
    }
    m_currentTab = tab;
    TabPageBase& opened = *found->second;
    // The flag is only ever raised here, so passing false does not cancel a request that is still
    // pending, such as the one each page starts with.
    if (refresh)
        opened.refreshRequested = true;
    if (tab == TabType::StatInfo)
        openStatInfoPage();
    else if (tab == TabType::Skill)
        openSkillPage();
    // Cleared last, because openStatInfoPage reads the flag.
    opened.refreshRequested = false;
}

void CommonInfoUi::openSkillPage()
{
    m_pages[TabType::Skill]->neverOpened = false;
}

void CommonInfoUi::openStatInfoPage()
{
    // The cast holds because initResources stores a StatInfoTabPage under this key.
    auto& page = static_cast<StatInfoTabPage&>(*m_pages[TabType::StatInfo]);
    // The first opening always goes on; later ones do so only when a refresh was asked for.
    if (page.neverOpened)
        page.neverOpened = false;
    else if (!page.refreshRequested)
        return;
    // Option names are written once, so even a refresh does not write them again.
    if (page.namesFilled)
        return;
    page.namesFilled = true;
    // An id without an option, or an entry without a text, is passed over.
    for (const auto& [id, name] : page.statNames)
        if (const auto option = option_rows::option(id); option && name)
            name->setText(option->option_g.c_str());
}

std::map<CommonInfoUi::TabType, engine::ui::Widget*> CommonInfoUi::getTabButtons() const
{
    // The map is a fresh copy with an entry for each page, and a button may be null if the scene
    // node lacks it.
    std::map<TabType, engine::ui::Widget*> buttons;
    for (const auto& [type, page] : m_pages)
        buttons[type] = page->tabButton;
    return buttons;
}
