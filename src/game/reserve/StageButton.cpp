/*
 * Binds one list node that carries three looks of the same stage (new, cleared, locked). The
 * children are looked up once in init, which create runs before it hands the button out, and the
 * setters then work through the kept pointers.
 */
#include "game/reserve/StageButton.h"

#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

std::shared_ptr<StageButton> StageButton::create(engine::Node* node)
{
    auto button = std::make_shared<StageButton>();
    button->init(node);
    return button;
}

void StageButton::init(engine::Node* node)
{
    m_node = node;
    m_timeline = engine::Timeline::of(node);
    const ListEntryLooks looks = ListEntryLooks::of(node, "stage");
    // Children of different looks share names, so each search starts at its own look and not at
    // the node.
    m_newNumber = requireChild<engine::ui::Text>(looks.fresh, "bmtext_stage_no");
    m_clearedNumber = requireChild<engine::ui::Text>(looks.cleared, "bmtext_stage_no");
    m_newButton = requireChild<engine::ui::Widget>(looks.fresh, "img_btn");
    m_clearedButton = requireChild<engine::ui::Widget>(looks.cleared, "img_btn");
    m_lockedButton = requireChild<engine::ui::Widget>(looks.locked, "img_btn");
    m_clearedStar = requireChild<engine::ui::ImageView>(looks.cleared, "img_star");
}

void StageButton::setStageNo(int stage)
{
    m_stageNo = stage;
    ListEntryLooks::writeNumber(m_newNumber, stage);
    ListEntryLooks::writeNumber(m_clearedNumber, stage);
}

// The locked look gets the listener too, so a tap there is reported like the others.
void StageButton::setButtonClickListener(const EntryClickListener& listener)
{
    for (engine::ui::Widget* button : {m_newButton, m_clearedButton, m_lockedButton})
        ListEntryLooks::listen(button, listener);
}
