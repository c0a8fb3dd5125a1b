/*
 * Builds a list that passes its touches on to its parents, and answers -1 for the centre index
 * when no item is there.
 */
#include "game/reserve/CCustomListView.h"

CCustomListView::CCustomListView()
{
    setPropagatesTouches(true);
}

CCustomListView* CCustomListView::create()
{
    return engine::make<CCustomListView>();
}

void CCustomListView::onTouch(engine::ui::TouchPhase phase, const engine::Touch& touch)
{
    engine::ui::ListView::onTouch(phase, touch);
}

int CCustomListView::getCenterItemIndex() const
{
    const engine::ui::Widget* item = getCenterItem();
    return item ? indexOf(item) : -1;
}
