/*
 * Turns a runestone's record into coloured text on a panel. showSkill writes the skill type and
 * hands the two description lines to showDescription, which fills in the values and passes each
 * line to showMarkup.
 */
#include "game/screens/equipment/RunestoneView.h"

#include "game/data/DataItem.h"
#include "game/data/ItemDb.h"
#include "game/widgets/ScreenHelpers.h"
#include "game/widgets/UiTextMultiColor.h"
#include "game/widgets/ValueTags.h"
#include "platform/engine/ui/Text.h"

namespace RunestoneView {

void showDescription(const engine::Node* parent, const char* firstLine, const char* secondLine, const ItemDb& runestone)
{
    const DataItem& record = *runestone.item_data;
    // The attributes replace their tags before the split, so the lines are cut from the finished
    // description.
    const auto lines =
        splitDescription(fillValueTags(record.itemDesc, {record.attribute1, record.attribute2, record.attribute3}));
    showMarkup(parent, firstLine, lines[0]);
    showMarkup(parent, secondLine, lines[1]);
}

void showSkill(const engine::Node* panel, const ItemDb& runestone)
{
    setChildText(panel, "text_skill_type",
                 runestone.item_data->isActiveSkill ? uiText("ACTIVE_SKILL") : uiText("PASSIVE_SKILL"));
    showDescription(panel, "text_info_0", "text_info_1", runestone);
}

void showMarkup(const engine::Node* parent, const char* name, const std::string& markup)
{
    // A missing text widget is skipped. The colouring wrapper lives only for this call, while the
    // widget stays with the panel.
    if (auto* text = requireChild<engine::ui::Text>(parent, name)) {
        UiTextMultiColor colored(text);
        colored.SetDefaultColor(engine::colors::kWhite);
        colored.SetString(markup);
    }
}

} // namespace RunestoneView
