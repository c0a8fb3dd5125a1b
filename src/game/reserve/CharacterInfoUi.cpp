/*
 * Binds a scene node to a character panel: it finds the name text and the stat list, then records
 * each list row under its option id and labels it from the option table. create returns null when
 * walking the rows fails.
 */
#include "game/reserve/CharacterInfoUi.h"

#include "game/reserve/OptionRows.h"
#include "platform/engine/ui/Text.h"

std::shared_ptr<CharacterInfoUi> CharacterInfoUi::create(engine::Node* node)
{
    auto info = std::make_shared<CharacterInfoUi>();
    info->m_node = node;
    if (!info->initResources())
        return nullptr;
    return info;
}

bool CharacterInfoUi::initResources()
{
    m_characterName = requireChild<engine::ui::Text>(m_node, "text_character_name");
    m_statList = requireChild<engine::ui::ListView>(m_node, "listview_stat");
    // A panel without a stat list still counts as built; it just has no rows.
    if (!m_statList)
        return true;
    m_statList->setScrollBarEnabled(false);
    return option_rows::forEachRow(*m_statList, [this](int id, engine::ui::Widget* row) {
        auto stat = std::make_shared<CharacterStatWidget>();
        stat->row = row;
        stat->name = requireChild<engine::ui::Text>(row, "text");
        stat->value = requireChild<engine::ui::Text>(row, "value");
        stat->option = option_rows::option(id);
        // The value text is only bound here, not written.
        if (stat->option && stat->name)
            stat->name->setText(stat->option->option_g.c_str());
        m_stats[id] = std::move(stat);
    });
}
