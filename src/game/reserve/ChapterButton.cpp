/*
 * Drives one chapter entry whose scene node carries three looks: new, cleared and locked. init
 * finds the number and button of each look, and from then on the number and the click listener are
 * applied to all three alike, so they are right whichever look is showing. init has to run before
 * the number or listener is set, as create ensures.
 */
#include "game/reserve/ChapterButton.h"

#include "game/widgets/ScreenHelpers.h"
#include "platform/engine/timeline/Timeline.h"
#include "platform/engine/ui/ImageView.h"
#include "platform/engine/ui/Text.h"

std::shared_ptr<ChapterButton> ChapterButton::create(engine::Node* node)
{
    auto button = std::make_shared<ChapterButton>();
    button->init(node);
    return button;
}

void ChapterButton::init(engine::Node* node)
{
    m_node = node;
    m_timeline = engine::Timeline::of(node);
    const ListEntryLooks looks = ListEntryLooks::of(node, "chapter");
    m_newNumber = requireChild<engine::ui::Text>(looks.fresh, "bmtext_chapter_no");
    m_clearedNumber = requireChild<engine::ui::Text>(looks.cleared, "bmtext_chapter_no");
    m_lockedNumber = requireChild<engine::ui::Text>(looks.locked, "bmtext_chapter_no");
    m_newButton = requireChild<engine::ui::Widget>(looks.fresh, "img_btn");
    m_clearedButton = requireChild<engine::ui::Widget>(looks.cleared, "img_btn");
    m_lockedButton = requireChild<engine::ui::Widget>(looks.locked, "img_btn");
    m_clearedStar = requireChild<engine::ui::ImageView>(looks.cleared, "img_star");
    // Leaving touches unswallowed lets a drag that begins on a button still reach the list around
    // it. A look without a button is skipped.
    for (engine::ui::Widget* button : {m_newButton, m_clearedButton, m_lockedButton})
        if (button)
            button->setSwallowTouches(false);
}

void ChapterButton::setChapterNo(int chapter)
{
    m_chapterNo = chapter;
    for (engine::ui::Text* label : {m_newNumber, m_clearedNumber, m_lockedNumber})
        ListEntryLooks::writeNumber(label, chapter);
}

void ChapterButton::setButtonClickListener(const EntryClickListener& listener)
{
    for (engine::ui::Widget* button : {m_newButton, m_clearedButton, m_lockedButton})
        ListEntryLooks::listen(button, listener);
}

void ChapterButton::setVisible(bool visible)
{
    // Hides or shows the whole entry, with whichever look it has.
    if (m_node)
        m_node->setVisible(visible);
}
