/*
 * Declares a list entry that holds a chapter number and pointers into a scene node's children.
 * Make it with create, which runs init, and then give it its number and listener.
 */
#pragma once

#include "game/reserve/ListEntryLooks.h"

#include <memory>

namespace engine {
class Timeline;
}
namespace engine::ui {
class ImageView;
class Text;
} // namespace engine::ui

// One chapter of the list of chapters. Its number shows on all three looks.
class ChapterButton {
public:
    static std::shared_ptr<ChapterButton> create(engine::Node* node);
    void init(engine::Node* node);

    void setChapterNo(int chapter);
    int getChapterNo() const { return m_chapterNo; }
    void setButtonClickListener(const EntryClickListener& listener);
    void setVisible(bool visible);
    void updateByState() {}
    engine::Node* getNode() const { return m_node; }
    engine::Timeline* getTimeline() const { return m_timeline; }

private:
    // Stays -1 until setChapterNo is called.
    int m_chapterNo = -1;
    // This and the pointers below are plain pointers that own nothing, so the scene node must
    // outlive any use of them through this object.
    engine::Node* m_node = nullptr;
    engine::Timeline* m_timeline = nullptr;
    engine::ui::Text* m_newNumber = nullptr;
    engine::ui::Text* m_clearedNumber = nullptr;
    engine::ui::Text* m_lockedNumber = nullptr;
    engine::ui::Widget* m_newButton = nullptr;
    engine::ui::Widget* m_clearedButton = nullptr;
    engine::ui::Widget* m_lockedButton = nullptr;
    engine::ui::ImageView* m_clearedStar = nullptr;
};
