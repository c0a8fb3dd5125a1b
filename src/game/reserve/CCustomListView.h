#pragma once

#include "platform/engine/ui/ListView.h"

class CBaseScene;

// A list view that also hands its touches on to its parents, and knows which item stands in its middle.
class CCustomListView : public engine::ui::ListView {
public:
    CCustomListView();

    static CCustomListView* create();

    // The list only keeps it.
    void setParentScene(CBaseScene* scene) { m_parentScene = scene; }
    CBaseScene* getParentScene() const { return m_parentScene; }

    void onTouchBegan(const engine::Touch& touch) { onTouch(engine::ui::TouchPhase::Began, touch); }
    void onTouchMoved(const engine::Touch& touch) { onTouch(engine::ui::TouchPhase::Moved, touch); }
    void onTouchEnded(const engine::Touch& touch) { onTouch(engine::ui::TouchPhase::Ended, touch); }

    void setItemToCenter(int /*index*/) {}
    int getItemCount() const { return int(getInnerContainer()->getChildren().size()); }
    // -1 for an empty list.
    int getCenterItemIndex() const;

protected:
    Node* cloneSelf() const override { return engine::make<CCustomListView>(*this); }
    void onTouch(engine::ui::TouchPhase phase, const engine::Touch& touch) override;

private:
    CBaseScene* m_parentScene = nullptr;
};
