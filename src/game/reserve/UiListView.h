#pragma once

#include "platform/engine/ui/ListView.h"

#include <functional>
#include <map>

// A clipped list view without a scroll bar that calls one stored callback for each kind of scroll event.
class UiListView : public engine::ui::ListView {
public:
    UiListView();

    // A new list, without a parent, that has the properties of one placed in a scene file.
    static UiListView* create(const engine::ui::ListView* source);

    // Replaces the callback that the event had.
    void SetCallbackFunctionOnEvent(Event event, std::function<void()> callback);
    void ScrollViewEvent(engine::ui::ScrollView* sender, Event event);

private:
    void setUpList();

    std::map<Event, std::function<void()>> m_callbacks;
};
