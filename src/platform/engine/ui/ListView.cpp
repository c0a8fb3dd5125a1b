#include "platform/engine/ui/ListView.h"

#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

namespace engine::ui {

ListView::ListView(const ListView& other)
    : ScrollView(other), _model(other._model), _onSelection(other._onSelection), _gap(other._gap),
      _padding(other._padding), _snaps(other._snaps)
{
}

void ListView::copyPropertiesFrom(const Widget& other)
{
    ScrollView::copyPropertiesFrom(other);
    if (const auto* list = dynamic_cast<const ListView*>(&other)) {
        _model = list->_model;
        _gap = list->_gap;
        _padding = list->_padding;
        _snaps = list->_snaps;
    }
    layOutItems();
}

// --- Items

const ListView::Items& ListView::getItems() const
{
    std::erase_if(_items, [this](const Ref<Widget>& item) { return item->getParent() != getInnerContainer(); });
    return _items;
}

Widget* ListView::getItem(int index) const
{
    return index >= 0 && index < getItemCount() ? _items[size_t(index)].get() : nullptr;
}

int ListView::indexOf(const Node* item) const
{
    const auto found = std::ranges::find_if(getItems(), [item](const Ref<Widget>& own) { return own.get() == item; });
    return found == _items.end() ? -1 : int(found - _items.begin());
}

void ListView::insertItem(Widget* item, int index)
{
    if (!verify(item))
        return;
    const Ref<Widget> kept = item;
    std::erase_if(_items, [item](const Ref<Widget>& own) { return own.get() == item; });
    const int place = std::clamp(index, 0, getItemCount());
    _items.insert(_items.begin() + place, kept);
    if (item->getParent() != getInnerContainer())
        getInnerContainer()->addChild(item);
    layOutItems();
}

Widget* ListView::insertModelItem(int index)
{
    if (!verify(_model))
        return nullptr;
    Widget* item = _model->clone();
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
    _selectedIndex = -1;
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
    _gap = gap;
    layOutItems();
}

void ListView::setEndPadding(float padding)
{
    _padding = padding;
    layOutItems();
}

void ListView::setSnapsToCenter(bool snaps)
{
    _snaps = snaps;
    layOutItems();
}

void ListView::onSizeChanged()
{
    layOutItems();
}

void ListView::refreshContent()
{
    if (!std::ranges::equal(getItems(), _laidOutSizes, {}, [](const Ref<Widget>& item) { return item->getSize(); }))
        layOutItems();
}

// Items are measured unscaled, so a row that shrinks under a finger does not move the others.
void ListView::layOutItems()
{
    _laidOutSizes.clear();
    float length = 0;
    for (const Ref<Widget>& item : getItems()) {
        length += along(item->getSize()) + (_laidOutSizes.empty() ? 0 : _gap);
        _laidOutSizes.push_back(item->getSize());
    }
    float before = _padding;
    float after = _padding;
    if (_snaps && !_items.empty()) {
        before = std::max(0.f, (along(getSize()) - along(_laidOutSizes.front())) / 2);
        after = std::max(0.f, (along(getSize()) - along(_laidOutSizes.back())) / 2);
    }
    length += before + after;
    setInnerSize(isHorizontal() ? Size(length, 0) : Size(0, length));

    const Size inner = getInnerSize();
    float distance = before;
    for (const Ref<Widget>& item : _items) {
        const Size size = item->getSize();
        const Vec2 corner = isHorizontal()
                                ? Vec2(distance, (inner.height - size.height) / 2)
                                : Vec2((inner.width - size.width) / 2, inner.height - distance - size.height);
        item->setPosition(corner + Vec2(size.width * item->getAnchor().x, size.height * item->getAnchor().y));
        distance += along(size) + _gap;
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
    return along(getSize()) * (isHorizontal() ? anchor.x : 1 - anchor.y);
}

Widget* ListView::itemNearest(float distance) const
{
    const auto remoteness = [&](const Ref<Widget>& item) {
        return std::abs(distanceTo(*item, kAnchorCenter) - distance) - along(item->getSize()) / 2;
    };
    const auto nearest = std::ranges::min_element(getItems(), {}, remoteness);
    return nearest == _items.end() ? nullptr : nearest->get();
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
    refreshContent();
    if (const Widget* item = getItem(index))
        scrollToOffset(distanceTo(*item, itemAnchor) - distanceInView(viewAnchor), seconds);
}

std::optional<float> ListView::snapOffset(float offset) const
{
    const float middle = distanceInView(kAnchorCenter);
    const Widget* item = _snaps ? itemNearest(offset + middle) : nullptr;
    return item ? std::optional(distanceTo(*item, kAnchorCenter) - middle) : std::nullopt;
}

void ListView::onTap(TouchPhase phase, Vec2 world)
{
    const auto touched = std::ranges::find_if(
        getItems(), [world](const Ref<Widget>& item) { return item->isVisible() && item->containsWorldPoint(world); });
    if (touched == _items.end())
        return;
    _selectedIndex = int(touched - _items.begin());
    if (const SelectionCallback callback = _onSelection)
        callback(this, phase == TouchPhase::Began ? Selection::Began : Selection::Ended);
}

} // namespace engine::ui
