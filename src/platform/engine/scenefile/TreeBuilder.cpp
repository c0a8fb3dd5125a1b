/*
 * Makes the node tree of an expanded scene and works out where each node goes. build makes the
 * root; from there addChildren, buildBlock and buildNode call each other down the tree. Each
 * element comes back as a Block, its nodes with the box they fill, so arrange can move finished
 * cells into rows, columns and grids without knowing what is in them. A node's own attributes are
 * applied before its children are built, because the children are placed against its size.
 */
#include "platform/engine/scenefile/TreeBuilder.h"

#include "platform/engine/scenefile/Attributes.h"
#include "platform/engine/scenefile/NodeKinds.h"
#include "platform/engine/scenefile/Theme.h"
#include "platform/engine/timeline/SceneRoot.h"
#include "platform/engine/ui/ListView.h"

#include <algorithm>

namespace engine::scenefile {
namespace {

constexpr Size kDesignSize{720, 1280};

// The anchor is a fraction of the size: {0.5, 0.5} of 200 x 100 is {100, 50}.
Vec2 pointOf(Size size, Vec2 anchor)
{
    return {size.width * anchor.x, size.height * anchor.y};
}

// An absent attribute leaves the widget's own setting alone.
void applyTouchSettings(Attributes& attributes, ui::Widget& widget)
{
    if (const auto touchable = attributes.flag("touch"))
        widget.setTouchEnabled(*touchable);
    if (const auto swallows = attributes.flag("swallow"))
        widget.setSwallowTouches(*swallows);
    if (const auto enabled = attributes.flag("enabled"))
        widget.setEnabled(*enabled);
    if (const auto moves = attributes.flag("press"))
        widget.setPressMotion(*moves);
}

// The cells of a row, column or grid along one axis.
struct Lanes {
    std::vector<float> extents;
    float gap = 0;

    // A new lane starts at 0 and grows to its largest cell.
    void widen(size_t lane, float extent)
    {
        extents.resize(std::max(extents.size(), lane + 1));
        extents[lane] = std::max(extents[lane], extent);
    }

    // With the gap gone, step is the exact distance from one lane's start to the next, even where
    // cells are larger.
    void setStep(float step)
    {
        std::ranges::fill(extents, step);
        gap = 0;
    }

    float start(size_t lane) const
    {
        float distance = 0;
        for (size_t i = 0; i < lane; ++i)
            distance += extents[i] + gap;
        return distance;
    }

    // start counts a gap behind each lane, so the last one comes off: extents 100 and 50 with gap
    // 10 make 170 - 10 = 160.
    float total() const { return extents.empty() ? 0 : start(extents.size()) - gap; }
};

} // namespace

// Box and nodes move together, so an arrangement inside another can be placed like a single node.
void TreeBuilder::Block::shift(Vec2 by)
{
    box.origin += by;
    for (Node* node : nodes)
        node->setPosition(node->getPosition() + by);
}

TreeBuilder::TreeBuilder(const Theme& theme, const SceneFile::TextLookup& lookUpText)
    : theme_(theme), lookUpText_(lookUpText)
{
}

Node* TreeBuilder::build(const Element& scene, Timeline* timeline) const
{
    Attributes attributes(scene, theme_, kDesignSize);
    auto* root = make<SceneRoot>();
    // Set before applyCommon, so that a size given by the scene itself wins.
    root->setSize(kDesignSize);
    applyCommon(attributes, root);
    addChildren(scene, root);
    // Attached before startAnimations, which asks Timeline::of for it when the scene has "play".
    root->setTimeline(timeline);
    startAnimations(attributes, root);
    attributes.finish();
    return root;
}

void TreeBuilder::addChildren(const Element& element, Node* parent) const
{
    const auto* scroller = dynamic_cast<ui::ScrollView*>(parent);
    const bool isList = dynamic_cast<ui::ListView*>(parent);
    // Children of a scroll view are placed within its inner size, but those of a list within the
    // size of the list itself.
    const Size room = scroller && !isList ? scroller->getInnerSize() : parent->getSize();
    for (const Element& child : element.children) {
        // The loop binds to a member of the returned Block, which keeps the whole temporary alive
        // until the loop ends.
        for (Node* node : buildBlock(child, room).nodes) {
            if (isList && (child.isArrangement() || !dynamic_cast<ui::Widget*>(node)))
                child.fail("the rows of a list are widgets; put this into a <panel size=\"...\">");
            parent->addChild(node);
        }
    }
}

TreeBuilder::Block TreeBuilder::buildBlock(const Element& element, Size parent) const
{
    Attributes attributes(element, theme_, parent);
    Block block;
    if (element.isArrangement()) {
        block = arrange(attributes);
    } else if (element.tag == "space") {
        // Room without nodes: it takes up a cell in an arrangement and has no effect elsewhere.
        block.box.size = attributes.size("size").value_or(Size());
    } else {
        Node* node = buildNode(attributes);
        // A mirrored node takes as much room as a plain one: 100 x 40 at scale -0.5 counts as 50 x
        // 20. Rotation is not counted.
        const Size scaled(node->getSize().width * std::abs(node->getScaleX()),
                          node->getSize().height * std::abs(node->getScaleY()));
        block = {{node}, {node->getPosition() - pointOf(scaled, node->getAnchor()), scaled}};
        // Only now, as an animation's first frame may shrink the node to nothing.
        startAnimations(attributes, node);
    }
    attributes.finish();
    return block;
}

Node* TreeBuilder::buildNode(Attributes& attributes) const
{
    const Element& element = attributes.element();
    Node* node = makeNode(attributes, lookUpText_);
    // A default that an "anchor" attribute can still replace in applyCommon.
    if (element.tag == "node")
        node->setAnchor(kAnchorCenter);
    // A <tmx> without "at" stays where makeNode left it.
    if (element.tag != "tmx" || element.find("at"))
        node->setPosition(attributes.position());
    applyCommon(attributes, node);
    if (auto* widget = dynamic_cast<ui::Widget*>(node))
        applyTouchSettings(attributes, *widget);
    addChildren(element, node);
    return node;
}

void TreeBuilder::applyCommon(Attributes& attributes, Node* node) const
{
    if (const auto name = attributes.text("name"))
        node->setName(*name);
    if (const auto size = attributes.size("size"))
        node->setSize(*size);
    if (const auto anchor = attributes.anchor("anchor"))
        node->setAnchor(*anchor);
    if (const auto scale = attributes.pair("scale"))
        node->setScale(scale->x, scale->y);
    if (const auto degrees = attributes.number("rotate"))
        node->setRotation(*degrees);
    if (const auto opacity = attributes.number("opacity"))
        node->setOpacity(int(*opacity));
    if (const auto tint = attributes.color("tint"))
        node->setColor(tint->rgb());
    if (const auto hidden = attributes.flag("hidden"))
        node->setVisible(!*hidden);
    if (const auto clips = attributes.flag("clip"))
        node->setClipsToBounds(*clips);
    if (const auto blend = attributes.choice("blend", {"normal", "add"}))
        node->setBlend(Blend(*blend));
    if (const auto z = attributes.number("z"))
        node->setZOrder(int(*z));
    // Tags generated by the storyboard reader arrive here as well; a timeline finds its nodes by
    // them.
    if (const auto tag = attributes.number("tag"))
        node->setTag(int(*tag));
    if (const auto data = attributes.text("data"))
        node->setCustomProperty(*data);
}

void TreeBuilder::startAnimations(Attributes& attributes, Node* node) const
{
    if (const auto motion = attributes.text("motion"))
        Timeline::startMotion(node, theme_.motion(*motion, attributes.element()));
    if (const auto name = attributes.text("play")) {
        // For a child, this runs before it is added to its parent and before the root has its
        // timeline.
        Timeline* timeline = Timeline::of(node);
        if (!timeline || !timeline->hasAnimation(*name))
            attributes.element().fail("no animation \"" + *name + "\" to play");
        timeline->play(*name, true);
    }
}

TreeBuilder::Block TreeBuilder::arrange(Attributes& attributes) const
{
    const Element& element = attributes.element();
    if (element.find("name"))
        element.fail("<" + element.tag + "> makes no node to name; put it into a <node name=\"...\">");
    std::vector<Block> cells;
    // An arrangement makes no node, so its cells are measured against the room of its own parent.
    for (const Element& child : element.children)
        cells.push_back(buildBlock(child, attributes.parent()));

    // A row puts all its cells in one line, a column one in each line. perRow stays at 1 or more,
    // as it is a divisor below.
    size_t perRow = element.tag == "row" ? std::max<size_t>(cells.size(), 1) : 1;
    if (element.tag == "grid")
        perRow = size_t(std::max(1.f, attributes.number("cols").value_or(1)));
    const Vec2 gap = attributes.pair("gap").value_or(Vec2());
    Lanes columns{{}, gap.x};
    Lanes rows{{}, gap.y};
    for (size_t i = 0; i < cells.size(); ++i) {
        // With 3 columns, cell 4 falls into column 1 of row 1, all counted from 0.
        columns.widen(i % perRow, cells[i].box.size.width);
        rows.widen(i / perRow, cells[i].box.size.height);
    }
    // A step replaces the measured extents and the gap; a column uses just its y and a row just
    // its x.
    if (const auto step = attributes.pair("step")) {
        if (element.tag != "column")
            columns.setStep(step->x);
        if (element.tag != "row")
            rows.setStep(step->y);
    }

    Block whole;
    whole.box.size = {columns.total(), rows.total()};
    whole.box.origin =
        attributes.position() - pointOf(whole.box.size, attributes.anchor("anchor").value_or(kAnchorCenter));
    const Vec2 alignment = attributes.anchor("align").value_or(kAnchorCenter);
    for (size_t i = 0; i < cells.size(); ++i) {
        const Size room(columns.extents[i % perRow], rows.extents[i / perRow]);
        // Rows fill from the top, while y grows upwards: in a box from 0 to 210 with two rows of
        // 100 and a gap of 10, row 0 starts at 110 and row 1 at 0.
        const Vec2 corner(whole.box.minX() + columns.start(i % perRow),
                          whole.box.maxY() - rows.start(i / perRow) - room.height);
        // Within an arrangement, a child's position counts as an offset from the parent's centre:
        // (380, 640) in a 720 x 1280 parent moves the cell by (20, 0).
        const Vec2 nudge =
            Attributes(element.children[i], theme_, attributes.parent()).position() - attributes.parent().center();
        // Taking off the cell's origin undoes its first placing. A cell 40 wide in a lane of 100
        // has 60 to spare, so centre alignment puts it 30 in.
        cells[i].shift(corner + pointOf(room - cells[i].box.size, alignment) + nudge - cells[i].box.origin);
        whole.nodes.insert(whole.nodes.end(), cells[i].nodes.begin(), cells[i].nodes.end());
    }
    return whole;
}

} // namespace engine::scenefile
