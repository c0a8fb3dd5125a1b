/*
 * Holds the stage number and pointers to the parts of a stage entry, which stay null until init
 * has run.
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

// One stage of a chapter's list. Its number shows on the new and the cleared looks.
class StageButton {
public:
    static std::shared_ptr<StageButton> create(engine::Node* node);
    void init(engine::Node* node);

    void setStageNo(int stage);
    int getStageNo() const { return m_stageNo; }
    void setButtonClickListener(const EntryClickListener& listener);
    void updateByState() {}
    engine::Node* getNode() const { return m_node; }
    engine::Timeline* getTimeline() const { return m_timeline; }

private:
    // Stays -1 until setStageNo is called.
    int m_stageNo = -1;
    // This and the pointers below are borrowed from the scene: nothing here retains or frees them,
    // so the node has to outlive the button.
    engine::Node* m_node = nullptr;
    engine::Timeline* m_timeline = nullptr;
    engine::ui::Text* m_newNumber = nullptr;
    engine::ui::Text* m_clearedNumber = nullptr;
    engine::ui::Widget* m_newButton = nullptr;
    engine::ui::Widget* m_clearedButton = nullptr;
    engine::ui::Widget* m_lockedButton = nullptr;
    engine::ui::ImageView* m_clearedStar = nullptr;
};
