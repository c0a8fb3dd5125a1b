#pragma once

#include "platform/engine/ui/ScrollView.h"

namespace engine::ui {

// A scroll view that lines up its items, which are widgets, in the order given, whatever their z order, and centres
// them across. Hidden items keep their place. Every change to the list lays it out at once; an item whose size changed
// is noticed within a frame, or by layOutItems.
class ListView : public ScrollView {
public:
    using Items = std::vector<Ref<Widget>>;
    enum class Selection : int { Began = 0, Ended = 1 };
    using SelectionCallback = std::function<void(ListView* sender, Selection event)>;

    ListView() = default;
    ListView(const ListView& other);

    const Items& getItems() const;
    int getItemCount() const { return int(getItems().size()); }
    // Null out of range; -1 for a stranger.
    Widget* getItem(int index) const;
    int indexOf(const Node* item) const;

    void pushItem(Widget* item) { insertItem(item, getItemCount()); }
    void insertItem(Widget* item, int index);
    void removeItem(int index);
    void removeLastItem() { removeItem(getItemCount() - 1); }
    void removeAllItems() { removeAllChildren(); }
    // The model is kept, and each of these adds and answers a clone of it.
    void setItemModel(Widget* model) { model_ = model; }
    Widget* getItemModel() const { return model_; }
    Widget* pushModelItem() { return insertModelItem(getItemCount()); }
    Widget* insertModelItem(int index);

    // The space between items, and before the first and after the last.
    float getItemGap() const { return gap_; }
    void setItemGap(float gap);
    void setEndPadding(float padding);
    void layOutItems();

    // Brings the point `itemAnchor` of the item to the point `viewAnchor` of the view, as far as the ends allow.
    void jumpToItem(int index, Vec2 viewAnchor = kAnchorCenter, Vec2 itemAnchor = kAnchorCenter);
    void scrollToItem(int index, float seconds, Vec2 viewAnchor = kAnchorCenter, Vec2 itemAnchor = kAnchorCenter);
    // When scrolling stops, the nearest item comes to the centre; the first and the last can get there too.
    void setSnapsToCenter(bool snaps);

    // The item nearest to the view's centre; to its top or left end; to its bottom or right end. Null when empty.
    Widget* getCenterItem() const;
    Widget* getFirstItemInView() const;
    Widget* getLastItemInView() const;

    // The item last touched, or -1.
    int getSelectedIndex() const { return selectedIndex_; }
    void setOnSelection(SelectionCallback callback) { onSelection_ = std::move(callback); }

    void setDirection(Direction direction) override;
    void removeChild(Node* child, bool cleanUp = true) override;
    void removeAllChildren(bool cleanUp = true) override;
    void copyPropertiesFrom(const Widget& other) override;

protected:
    Node* cloneSelf() const override { return make<ListView>(*this); }
    void attachChild(Node* child) override;
    void onSizeChanged() override;
    void refreshContent() override;
    std::optional<float> snapOffset(float offset) const override;
    void onTap(TouchPhase phase, Vec2 world) override;

private:
    float distanceTo(const Widget& item, Vec2 anchor) const;
    float distanceInView(Vec2 anchor) const;
    Widget* itemNearest(float distance) const;

    // An item can leave through its own removeFromParent, so reading the list first drops those that have.
    mutable Items items_;
    std::vector<Size> laidOutSizes_;
    Ref<Widget> model_;
    SelectionCallback onSelection_;
    float gap_ = 0;
    float padding_ = 0;
    bool snaps_ = false;
    int selectedIndex_ = -1;
};

} // namespace engine::ui
