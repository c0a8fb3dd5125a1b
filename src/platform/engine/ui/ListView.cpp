/*
 * Lays widgets out in a row or column inside a scroll view's inner container and finds them again
 * by distance. items_ holds their order, while being a child of the container decides whether they
 * belong, so getItems must run before items_ is read directly. Changes to items or spacing end in
 * layOutItems, which sizes the container and places the items. The scrolling and snapping methods
 * turn those places into scroll offsets.
 */
#include "platform/engine/ui/ListView.h"

#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

namespace engine::ui {

// Items are not copied, as they are children of the other list's container.
ListView::ListView(const ListView& other)
    : ScrollView(other), model_(other.model_), onSelection_(other.onSelection_), gap_(other.gap_),
      padding_(other.padding_), snaps_(other.snaps_)
{
}

void ListView::copyPropertiesFrom(const Widget& other)
{
    ScrollView::copyPropertiesFrom(other);
    if (const auto* list = dynamic_cast<const ListView*>(&other)) {
        model_ = list->model_;
        gap_ = list->gap_;
        padding_ = list->padding_;
        snaps_ = list->snaps_;
    }
    layOutItems();
}

// --- Items

const ListView::Items& ListView::getItems() const
{
    // An item that was moved to another parent drops out here, at the next query, and later items
    // move down an index.
    std::erase_if(items_, [this](const Ref<Widget>& item) { return item->getParent() != getInnerContainer(); });
    return items_;
}

Widget* ListView::getItem(int index) const
{
    return index >= 0 && index < getItemCount() ? items_[size_t(index)].get() : nullptr;
}

int ListView::indexOf(const Node* item) const
{
    const auto found = std::ranges::find_if(getItems(), [item](const Ref<Widget>& own) { return own.get() == item; });
    return found == items_.end() ? -1 : int(found - items_.begin());
}

void ListView::insertItem(Widget* item, int index)
{
    if (!verify(item))
        return;
    // Holds the item while the next line drops the list's own reference to it.
    const Ref<Widget> kept = item;
    std::erase_if(items_, [item](const Ref<Widget>& own) { return own.get() == item; });
    // Counted after the item is taken out, so inserting A at 2 in A, B, C gives B, C, A.
    const int place = std::clamp(index, 0, getItemCount());
    items_.insert(items_.begin() + place, kept);
    // Must come before layOutItems, whose getItems would drop an item that is not yet in the
    // container.
    if (item->getParent() != getInnerContainer())
        getInnerContainer()->addChild(item);
    layOutItems();
}

Widget* ListView::insertModelItem(int index)
{
    if (!verify(model_))
        return nullptr;
    Widget* item = model_->clone();
    insertItem(item, index);
    return item;
}

void ListView::attachChild(Node* child)
{
    if (auto* widget = dynamic_cast<Widget*>(child))
        pushItem(widget);
    else
        ScrollView::attachChild(child);
}

void ListView::removeItem(int index)
{
    if (Widget* item = getItem(index))
        removeChild(item);
}

void ListView::removeChild(Node* child, bool cleanUp)
{
    ScrollView::removeChild(child, cleanUp);
    layOutItems();
}

void ListView::removeAllChildren(bool cleanUp)
{
    ScrollView::removeAllChildren(cleanUp);
    selectedIndex_ = -1;
    layOutItems();
}

// --- Layout

void ListView::setDirection(Direction direction)
{
    ScrollView::setDirection(direction);
    layOutItems();
}

void ListView::setItemGap(float gap)
{
    gap_ = gap;
    layOutItems();
}

void ListView::setEndPadding(float padding)
{
    padding_ = padding;
    layOutItems();
}

void ListView::setSnapsToCenter(bool snaps)
{
    snaps_ = snaps;
    layOutItems();
}

void ListView::onSizeChanged()
{
    layOutItems();
}

void ListView::refreshContent()
{
    // Catches items that were resized, added or removed behind the list's back, but not one that
    // was merely moved.
    if (!std::ranges::equal(getItems(), laidOutSizes_, {}, [](const Ref<Widget>& item) { return item->getSize(); }))
        layOutItems();
}

// Items are measured unscaled, so a row that shrinks under a finger does not move the others.
void ListView::layOutItems()
{
    laidOutSizes_.clear();
    float length = 0;
    for (const Ref<Widget>& item : getItems()) {
        // Three rows of 40 with a gap of 10 and padding of 5 take 140 and 10, so 150, and start at
        // distances 5, 55 and 105.
        length += along(item->getSize()) + (laidOutSizes_.empty() ? 0 : gap_);
        laidOutSizes_.push_back(item->getSize());
    }
    float before = padding_;
    float after = padding_;
    if (snaps_ && !items_.empty()) {
        // Replaces the padding so that the end items can reach the middle: in a view of 300 a
        // first item of 100 gets 100 before it. An item longer than the view gets 0.
        before = std::max(0.f, (along(getSize()) - along(laidOutSizes_.front())) / 2);
        after = std::max(0.f, (along(getSize()) - along(laidOutSizes_.back())) / 2);
    }
    length += before + after;
    setInnerSize(isHorizontal() ? Size(length, 0) : Size(0, length));

    const Size inner = getInnerSize();
    float distance = before;
    for (const Ref<Widget>& item : items_) {
        const Size size = item->getSize();
        // Y grows upwards, so a column is filled from the top: in a container 150 high, a row of
        // 40 at distance 5 has its lower corner at 105.
        const Vec2 corner = isHorizontal()
                                ? Vec2(distance, (inner.height - size.height) / 2)
                                : Vec2((inner.width - size.width) / 2, inner.height - distance - size.height);
        item->setPosition(corner + Vec2(size.width * item->getAnchor().x, size.height * item->getAnchor().y));
        distance += along(size) + gap_;
    }
}

// --- Finding and reaching items. A distance is measured from the top or left end of the inner container.

float ListView::distanceTo(const Widget& item, Vec2 anchor) const
{
    const Vec2 shift = anchor - item.getAnchor();
    const Vec2 point = item.getPosition() + Vec2(shift.x * item.getSize().width, shift.y * item.getSize().height);
    return isHorizontal() ? point.x : getInnerSize().height - point.y;
}

float ListView::distanceInView(Vec2 anchor) const
{
    // In a column an anchor y of 1 is the top of the view, at distance 0.
    return along(getSize()) * (isHorizontal() ? anchor.x : 1 - anchor.y);
}

Widget* ListView::itemNearest(float distance) const
{
    const auto remoteness = [&](const Ref<Widget>& item) {
        // Measures to the item's near edge and is negative inside it, so long and short items
        // compete fairly. At distance 60, an item of 40 centred at 50 scores -10, and one centred
        // at 100 scores 20.
        return std::abs(distanceTo(*item, kAnchorCenter) - distance) - along(item->getSize()) / 2;
    };
    const auto nearest = std::ranges::min_element(getItems(), {}, remoteness);
    return nearest == items_.end() ? nullptr : nearest->get();
}

Widget* ListView::getCenterItem() const
{
    return itemNearest(getScrollOffset() + along(getSize()) / 2);
}

Widget* ListView::getFirstItemInView() const
{
    return itemNearest(getScrollOffset());
}

Widget* ListView::getLastItemInView() const
{
    return itemNearest(getScrollOffset() + along(getSize()));
}

void ListView::jumpToItem(int index, Vec2 viewAnchor, Vec2 itemAnchor)
{
    scrollToItem(index, 0, viewAnchor, itemAnchor);
}

void ListView::scrollToItem(int index, float seconds, Vec2 viewAnchor, Vec2 itemAnchor)
{
    // Items resized since the last layout are placed anew first, or the target would be out of
    // date.
    refreshContent();
    if (const Widget* item = getItem(index))
        scrollToOffset(distanceTo(*item, itemAnchor) - distanceInView(viewAnchor), seconds);
}

std::optional<float> ListView::snapOffset(float offset) const
{
    // In a view of 300 at offset 130 the middle is at 280; if the nearest item is centred at 290,
    // the result is 140. Without snapping or items there is none.
    const float middle = distanceInView(kAnchorCenter);
    const Widget* item = snaps_ ? itemNearest(offset + middle) : nullptr;
    return item ? std::optional(distanceTo(*item, kAnchorCenter) - middle) : std::nullopt;
}

void ListView::onTap(TouchPhase phase, Vec2 world)
{
    const auto touched = std::ranges::find_if(
        getItems(), [world](const Ref<Widget>& item) { return item->isVisible() && item->containsWorldPoint(world); });
    // A tap that hits no visible item keeps the selection and calls nothing.
    if (touched == items_.end())
        return;
    selectedIndex_ = int(touched - items_.begin());
    if (const SelectionCallback callback = onSelection_)
        callback(this, phase == TouchPhase::Began ? Selection::Began : Selection::Ended);
}

} // namespace engine::ui
