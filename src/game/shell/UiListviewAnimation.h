#pragma once

#include "platform/engine/scene/Geometry.h"
#include "platform/engine/scene/Object.h"

#include <functional>
#include <vector>

namespace engine::ui {
class Layout;
class ListView;
class Widget;
} // namespace engine::ui
class LayerBase;

enum class ENUM_LISTVIEW_ITEM_ACTION : int { None = -1, SlideIn = 0, FadeIn = 1 };

// Presents the rows of a filled list one after another, while touches are blocked. It animates a copy of each row
// on the screen and swaps the real row in when the copy arrives. Rows out of view appear without animation. The rows
// must be of one size and anchored at their centres.
class UiListviewAnimation {
public:
    using Callback = std::function<void(engine::ui::ListView*)>;

    UiListviewAnimation() = default;
    UiListviewAnimation(const UiListviewAnimation&) = delete;
    UiListviewAnimation& operator=(const UiListviewAnimation&) = delete;
    virtual ~UiListviewAnimation();

    // The screen owns this object. Times are seconds.
    void Play(LayerBase* screen, engine::ui::ListView* list, ENUM_LISTVIEW_ITEM_ACTION kind, float delay,
              float interval, float duration, const Callback& onComplete = {});
    // Breaks off a running animation, without its callback.
    void Reset();
    // Keeps the rows out of sight until Play.
    static void HideAllListviewItems(engine::ui::ListView* list);

private:
    struct WidgetPair {
        engine::Ref<engine::ui::Widget> item;
        engine::Ref<engine::ui::Widget> clone;
        engine::Vec2 position; // in the screen's space
    };

    void Init(LayerBase* screen, engine::ui::ListView* list);
    void CreateDetachedItemListFromListview();
    engine::Vec2 GetDeltaPosition(int index) const;
    engine::Rect visibleArea() const;
    bool liesBeforeView(const WidgetPair& pair) const;
    bool liesBeyondView(const WidgetPair& pair) const;
    bool hasRowToStart() const;
    void DoFirstAction();
    void NextActionSchedule();
    void ActNextItemAddition(size_t index);
    void CompleteItemAdditionAction(size_t index);
    void DoLastAction();

    LayerBase* m_screen = nullptr;
    engine::Ref<engine::ui::ListView> m_list;
    engine::Ref<engine::ui::Layout> m_blocker;
    Callback m_onComplete;
    std::vector<WidgetPair> m_pairs;
    ENUM_LISTVIEW_ITEM_ACTION m_kind = ENUM_LISTVIEW_ITEM_ACTION::None;
    bool m_horizontal = true;
    float m_duration = 0;
    size_t m_next = 0;
    int m_rowsUnderWay = 0;
};
