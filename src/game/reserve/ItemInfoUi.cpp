/*
 * Fills a detail panel from one item and can redraw it in the other view. initResources binds the
 * texts, the slot and one row for each option id; setItem then writes them all, with valuePart
 * giving the end of each option line. The panel keeps a plain pointer to the item, because
 * toggleViewMode draws the same item again, so the item must stay alive until another one or null
 * is set.
 */
#include "game/reserve/ItemInfoUi.h"

#include "game/data/DataItem.h"
#include "game/data/ItemDb.h"
#include "game/data/UiUtil.h"
#include "game/reserve/EquipmentSlot.h"
#include "game/reserve/OptionRows.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

namespace {

constexpr int kShownLevelCap = 1000;
// Lifts a value that is a hair below a whole number, as floats often are, over it before it is cut.
constexpr float kRoundingLift = 1.1920929e-07f;

// Also makes the text visible, so one that the layout hides appears with its first value. A null
// text is skipped, which spares the callers a test.
void showText(engine::ui::Text* text, const std::string& value)
{
    if (!text)
        return;
    text->setText(value);
    text->setVisible(true);
}

} // namespace

std::shared_ptr<ItemInfoUi> ItemInfoUi::create(engine::Node* node)
{
    auto info = std::make_shared<ItemInfoUi>();
    info->m_node = node;
    if (!info->initResources())
        return nullptr;
    return info;
}

bool ItemInfoUi::initResources()
{
    if (engine::Node* slot = requireChild(m_node, "csb_item_slot")) {
        m_slot = EquipmentSlot::create(slot);
        // The slot only displays the item here, so its button takes no touches.
        if (m_slot->getButton())
            m_slot->getButton()->setTouchEnabled(false);
    }
    m_name = requireChild<engine::ui::Text>(m_node, "text_name");
    m_rank = requireChild<engine::ui::Text>(m_node, "text_rank");
    m_score = requireChild<engine::ui::Text>(m_node, "text_score");
    m_itemType = requireChild<engine::ui::Text>(m_node, "text_item_type");
    m_optionList = requireChild<engine::ui::ListView>(m_node, "listview_stat");
    // A panel without an option list still counts as built; setItem then finds no rows to fill.
    if (!m_optionList)
        return true;
    m_optionList->setScrollBarEnabled(false);
    return option_rows::forEachRow(*m_optionList, [this](int id, engine::ui::Widget* row) {
        auto widget = std::make_shared<ItemOptionWidget>();
        widget->row = row;
        widget->text = requireChild<engine::ui::Text>(row, "text");
        widget->enchantMark = requireChild(row, "mod_icon");
        m_options[id] = std::move(widget);
    });
}

std::string ItemInfoUi::valuePart(const ItemOption& option, int viewMode)
{
    if (viewMode == kLevelView)
        return formatText(" %d", option.level);

    // For example, an Integer option of 0.99999994 becomes 1 and is shown as 1, where the bare
    // cast would give 0.
    const float v = option.value + kRoundingLift;
    const std::string seconds = option.kind == OptionDataType::Seconds || option.kind == OptionDataType::PreciseSeconds
                                    ? uiText("SEC_S")
                                    : std::string();
    // The whole-number kinds are cut, not rounded: 0.159 gives " 15%" as Percent and " 15.90%" as
    // PrecisePercent. Each text starts with a space to part it from the option's name, and a kind
    // without a case gives no text.
    switch (option.kind) {
    case OptionDataType::Integer: return formatText(" %d", static_cast<int>(v));
    case OptionDataType::Decimal:
    case OptionDataType::Factor: return formatText(" %.2f", static_cast<double>(v));
    case OptionDataType::Percent: return formatText(" %d%%", static_cast<int>(v * 100));
    case OptionDataType::PrecisePercent: return formatText(" %.2f%%", static_cast<double>(v * 100));
    case OptionDataType::Seconds: return formatText(" %d%s", static_cast<int>(v), seconds);
    case OptionDataType::PreciseSeconds: return formatText(" %.2f%s", static_cast<double>(v), seconds);
    default: return {};
    }
}

void ItemInfoUi::setItem(const ItemDb* item, ItemType type)
{
    // The item is stored before the null test, so null makes the panel forget its item while the
    // old texts stay on screen.
    m_item = item;
    m_type = type;
    if (!item)
        return;
    if (!item->valid)
        return engine::stopApplication("the item info was given a free item slot");

    const engine::Rgba colour = UiUtil::getColor4bByItemRank(item->rank);
    if (m_name && item->item_data) {
        showText(m_name, item->item_data->itemName);
        m_name->setTextColor(colour);
    }
    std::string rank;
    if (m_viewMode == kValueView)
        rank = UiUtil::getStringByItemRank(item->rank);
    else if (m_viewMode == kLevelView)
        rank = formatText("Lv%d (%d)", std::min(item->level, kShownLevelCap), item->level);
    else
        return engine::stopApplication("the item info has no such view");
    if (m_rank) {
        showText(m_rank, rank);
        m_rank->setTextColor(colour);
    }
    showText(m_score, formatText("%d", item->score));
    if (item->item_data)
        showText(m_itemType, UiUtil::getStringByItemType(item->item_data->itemKind));
    if (m_slot)
        m_slot->setEquipment(item);

    // The rows are fixed once bound; for each item they are only opened or folded. An option of
    // the item that has no row is not shown.
    for (const auto& [id, widget] : m_options) {
        const auto held = item->options.find(static_cast<enOptionType>(id));
        if (held == item->options.end()) {
            // A row is folded by its scale instead of being removed, so that a later item with
            // this option can open it again.
            widget->row->setScaleY(0);
            continue;
        }
        const auto record = option_rows::option(id);
        // An option id without a record still shows its value, only without a name.
        if (widget->text)
            widget->text->setText((record ? std::string(record->option_g.c_str()) : std::string()) +
                                  valuePart(held->second, m_viewMode));
        if (widget->enchantMark)
            widget->enchantMark->setVisible(held->first == item->enchanted_option);
        widget->row->setScaleY(1);
    }
    if (m_optionList) {
        m_optionList->setVisible(true);
        // The layout has to come after the loop, which has just changed the scales of the rows.
        m_optionList->layOutItems();
    }
}

void ItemInfoUi::toggleViewMode()
{
    if (m_viewMode == kValueView)
        m_viewMode = kLevelView;
    else if (m_viewMode == kLevelView)
        m_viewMode = kValueView;
    // The item may have been freed since it was shown. setItem would stop the application over it,
    // so it is dropped; the view mode has still changed and applies to the next item.
    if (m_item && !m_item->valid)
        m_item = nullptr;
    setItem(m_item, m_type);
}
