/*
 * Brings the rows of a list in one at a time by animating copies on the screen while the originals
 * are hidden. Play pairs each row with its copy and puts up the touch blocker, then a timer starts
 * one copy per tick. m_next is the row to start next and m_rowsUnderWay counts the copies still
 * moving. Once no copy moves and no row in view is left to start, DoLastAction resets everything
 * and calls the callback.
 */
#include "game/shell/UiListviewAnimation.h"

#include "game/shell/LayerBase.h"
#include "platform/engine/actions/Actions.h"
#include "platform/engine/app/Engine.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/ui/ListView.h"

#include <limits>

namespace act = engine::act;
using engine::ui::ListView;
using engine::ui::Widget;

namespace {

constexpr const char* kTimer = "UiListviewAnimation";
constexpr unsigned kUntilUnscheduled = std::numeric_limits<int>::max();
constexpr int kBlockerZ = 10000000;
constexpr float kEaseRate = 6;

} // namespace

UiListviewAnimation::~UiListviewAnimation()
{
    Reset();
}

void UiListviewAnimation::HideAllListviewItems(ListView* list)
{
    for (Widget* item : list->getItems())
        item->setVisible(false);
}

void UiListviewAnimation::Play(LayerBase* screen, ListView* list, ENUM_LISTVIEW_ITEM_ACTION kind, float delay,
                               float interval, float duration, const Callback& onComplete)
{
    Init(screen, list);
    engine::verify(interval > 0);
    m_onComplete = onComplete;
    m_duration = duration;
    m_kind = kind;

    m_blocker = engine::make<engine::ui::Layout>(engine::Engine::get().getSceneSize());
    m_blocker->setCoversWindow(true);
    m_blocker->setTouchEnabled(true);
    screen->addChild(m_blocker, kBlockerZ);

    DoFirstAction();
    const bool isKnownKind = kind == ENUM_LISTVIEW_ITEM_ACTION::SlideIn || kind == ENUM_LISTVIEW_ITEM_ACTION::FadeIn;
    // With no row to start or an unknown kind the run ends here: Reset shows the rows and the
    // callback runs before Play returns.
    if (engine::verify(isKnownKind) && hasRowToStart())
        screen->schedule(kTimer, interval, kUntilUnscheduled, delay, [this](float) { NextActionSchedule(); });
    else
        DoLastAction();
}

void UiListviewAnimation::Init(LayerBase* screen, ListView* list)
{
    engine::verify(!m_list);
    Reset();
    m_screen = screen;
    m_list = list;
    list->setEnabled(false);
    engine::verify(list->getDirection() != ListView::Direction::None);
    m_horizontal = list->getDirection() == ListView::Direction::Horizontal;
    CreateDetachedItemListFromListview();
}

void UiListviewAnimation::CreateDetachedItemListFromListview()
{
    // Without a first row there are no pairs, so Play goes straight to DoLastAction and the
    // callback is still called.
    const Widget* first = m_list->getItem(0);
    if (!engine::verify(first))
        return;

    const engine::Vec2 base = m_screen->toLocal(first->getWorldPosition());
    for (int index = 0; Widget * item : m_list->getItems()) {
        engine::verify(item->getSize() == first->getSize());
        Widget* clone = item->clone();
        clone->setVisible(true);
        item->setVisible(false);
        m_pairs.push_back({item, clone, base + GetDeltaPosition(index++)});
    }
}

engine::Vec2 UiListviewAnimation::GetDeltaPosition(int index) const
{
    const engine::Size item = m_list->getItem(0)->getSize();
    // In a vertical list with rows 100 high and a gap of 10, index 2 gives (100 + 10) * 2 = 220
    // and thus (0, -220), as y grows upwards.
    const float distance = ((m_horizontal ? item.width : item.height) + m_list->getItemGap()) * float(index);
    return m_horizontal ? engine::Vec2(distance, 0) : engine::Vec2(0, -distance);
}

// In the screen's space, like the rows' positions.
engine::Rect UiListviewAnimation::visibleArea() const
{
    return m_screen->getWorldTransform().inverse().apply(m_list->getWorldBox());
}

bool UiListviewAnimation::liesBeforeView(const WidgetPair& pair) const
{
    const engine::Vec2 half = pair.item->getSize().center();
    if (m_horizontal)
        return pair.position.x + half.x < visibleArea().minX();
    // Only a row wholly above the view counts: centred at 560 and 100 high, its bottom edge is
    // 510, which is past a view top of 500.
    return pair.position.y - half.y > visibleArea().maxY();
}

// A copy is not clipped by the list, so a row that the bottom edge cuts counts as beyond it.
bool UiListviewAnimation::liesBeyondView(const WidgetPair& pair) const
{
    const engine::Vec2 half = pair.item->getSize().center();
    // Across, a row that the right edge cuts is still animated; only one starting past the edge is
    // beyond.
    if (m_horizontal)
        return pair.position.x - half.x > visibleArea().maxX();
    return pair.position.y - half.y < visibleArea().minY();
}

bool UiListviewAnimation::hasRowToStart() const
{
    return m_next < m_pairs.size() && !liesBeyondView(m_pairs[m_next]);
}

void UiListviewAnimation::DoFirstAction()
{
    while (m_next < m_pairs.size() && liesBeforeView(m_pairs[m_next]))
        m_pairs[m_next++].item->setVisible(true);
}

void UiListviewAnimation::NextActionSchedule()
{
    // While copies are still moving only the timer stops, and the last CompleteItemAdditionAction
    // ends the run.
    if (hasRowToStart())
        ActNextItemAddition(m_next++);
    else if (m_rowsUnderWay > 0)
        m_screen->unschedule(kTimer);
    else
        DoLastAction();
}

void UiListviewAnimation::ActNextItemAddition(size_t index)
{
    const WidgetPair& pair = m_pairs[index];
    engine::IntervalAction* entrance = nullptr;
    if (m_kind == ENUM_LISTVIEW_ITEM_ACTION::FadeIn) {
        pair.clone->setPosition(pair.position);
        pair.clone->setOpacity(0);
        entrance = act::fadeIn(m_duration);
    } else {
        // Positions are centres, so in a scene 1280 wide a row of 400 starts at 1680, with its
        // left edge at 1480, out of sight.
        const float offScreen = engine::Engine::get().getSceneSize().width + pair.clone->getSize().width;
        pair.clone->setPosition({offScreen, pair.position.y});
        entrance = act::moveTo(m_duration, pair.position);
    }

    ++m_rowsUnderWay;
    m_screen->addChild(pair.clone);
    pair.clone->runAction(act::sequence(
        {act::easeIn(entrance, kEaseRate), act::call([this, index] { CompleteItemAdditionAction(index); })}));
}

void UiListviewAnimation::CompleteItemAdditionAction(size_t index)
{
    m_pairs[index].item->setVisible(true);
    m_pairs[index].clone->removeFromParent();
    // The count can fall to 0 between two ticks, as with a duration of 0.2 and an interval of 0.5,
    // so the rows still to start are checked too.
    if (--m_rowsUnderWay == 0 && !hasRowToStart())
        DoLastAction();
}

void UiListviewAnimation::DoLastAction()
{
    // Idle before the callback runs, so that it may play again.
    const Callback onComplete = std::move(m_onComplete);
    // Reset drops m_list, so this reference holds the list for the callback.
    const engine::Ref<ListView> list = m_list;
    Reset();
    if (onComplete)
        onComplete(list);
}

void UiListviewAnimation::Reset()
{
    // Rows beyond the view, which never got a turn, become visible here.
    for (const WidgetPair& pair : m_pairs) {
        pair.item->setVisible(true);
        pair.clone->removeFromParent();
    }
    // The blocker has a parent for as long as the screen exists.
    if (m_blocker && m_blocker->getParent()) {
        m_screen->unschedule(kTimer);
        m_blocker->removeFromParent();
    }
    if (m_list)
        m_list->setEnabled(true);

    m_screen = nullptr;
    m_list.reset();
    m_blocker.reset();
    m_onComplete = {};
    m_pairs.clear();
    m_kind = ENUM_LISTVIEW_ITEM_ACTION::None;
    m_next = 0;
    m_rowsUnderWay = 0;
}
