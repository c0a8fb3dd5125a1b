/*
 * Sets up a list view and routes its scroll events to callbacks looked up by event.
 */
#include "game/reserve/UiListView.h"

UiListView::UiListView()
{
    setUpList();
}

UiListView* UiListView::create(const engine::ui::ListView* source)
{
    auto* list = engine::make<UiListView>();
    list->copyPropertiesFrom(*source);
    // Applied again after the constructor, since the copied properties can replace the clipping
    // and scroll bar settings.
    list->setUpList();
    return list;
}

void UiListView::setUpList()
{
    setClipsToBounds(true);
    setScrollBarWidth(0);
    setOnScroll([this](ScrollView* sender, Event event) { ScrollViewEvent(sender, event); });
}

void UiListView::SetCallbackFunctionOnEvent(Event event, std::function<void()> callback)
{
    m_callbacks[event] = std::move(callback);
}

// An event without a callback finds an empty function and is ignored.
void UiListView::ScrollViewEvent(engine::ui::ScrollView* /*sender*/, Event event)
{
    // A copy, since the callback may replace itself.
    if (const auto callback = m_callbacks[event])
        callback();
}
