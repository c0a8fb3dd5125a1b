/*
 * Builds the engine node for one expanded element by choosing a maker from its tag and letting
 * that maker read the attributes special to its kind. Labels and edit boxes are handled apart
 * because they also need the text lookup; the other kinds come from a table. Helpers shared by the
 * makers read pictures, looks, panels and text styles, so the same attribute means the same thing
 * across them. A missing picture or text is only reported, while an unknown tag or a nested file
 * that does not load fails the element.
 */
#include "platform/engine/scenefile/NodeKinds.h"

#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/scene/Sprite.h"
#include "platform/engine/scenefile/Attributes.h"
#include "platform/engine/scenefile/Element.h"
#include "platform/engine/services/Files.h"
#include "platform/engine/tilemap/TileMap.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/CheckBox.h"
#include "platform/engine/ui/EditBox.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/LoadingBar.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

#include <algorithm>

namespace engine::scenefile {
namespace {

using TextLookup = SceneFile::TextLookup;

// --- Pictures

// A missing picture is reported with the place that names it, and the rest of the file still loads.
std::string picturePath(Attributes& attributes, std::string_view name)
{
    // Callers get an empty path both when the attribute is absent and when the picture is missing,
    // so each of them must cope with having no picture.
    std::string path = attributes.text(name).value_or("");
    if (path.empty() || SpriteFrame::exists(path))
        return path;
    reportMissing("frame", path + " (" + attributes.element().origin + ")");
    return {};
}

// The position in the list serves as a bit mask: "x" is 1, "y" is 2 and "xy" is 3, which sets both
// bits. Reordering the words would break this.
std::pair<bool, bool> readFlips(Attributes& attributes)
{
    const int flips = attributes.choice("flip", {"", "x", "y", "xy"}).value_or(0);
    return {flips & 1, flips & 2};
}

// Hands back the same pointer with its own type, so that a maker can end with this call. Without a
// colour the picture is tinted white.
template <class T>
T* withLook(T* view, Attributes& attributes)
{
    ui::Picture& look = view->look();
    look.color = attributes.color("color").value_or(colors::kWhite);
    look.insets = attributes.insets("slice");
    look.keepsAspect = attributes.flag("keep-aspect").value_or(false);
    std::tie(look.flippedX, look.flippedY) = readFlips(attributes);
    return view;
}

Node* makeSprite(Attributes& attributes)
{
    const std::string path = picturePath(attributes, "src");
    auto* sprite = path.empty() ? make<Sprite>() : make<Sprite>(path);
    // A sprite takes colour and opacity separately, so the alpha is split off. Without the
    // attribute both keep the sprite's defaults.
    if (const auto color = attributes.color("color")) {
        sprite->setColor(color->rgb());
        sprite->setOpacity(color->a);
    }
    const auto [flippedX, flippedY] = readFlips(attributes);
    sprite->setFlippedX(flippedX);
    sprite->setFlippedY(flippedY);
    return sprite;
}

Node* makeImage(Attributes& attributes)
{
    return withLook(make<ui::ImageView>(picturePath(attributes, "src"), ui::PictureSource::Frame), attributes);
}

Node* makeButton(Attributes& attributes)
{
    return withLook(make<ui::Button>(picturePath(attributes, "src"), picturePath(attributes, "pressed"),
                                     picturePath(attributes, "disabled")),
                    attributes);
}

Node* makeLoadingBar(Attributes& attributes)
{
    auto* bar = make<ui::LoadingBar>(picturePath(attributes, "src"), attributes.number("percent").value_or(0));
    bar->setFillsFromRight(attributes.flag("reverse").value_or(false));
    return withLook(bar, attributes);
}

// Does not go through withLook(), so colour, slice and flips are not read for a slider. The
// percentage is cut to a whole number: 49.9 becomes 49.
Node* makeSlider(Attributes& attributes)
{
    auto* slider = make<ui::Slider>();
    slider->setPictures(picturePath(attributes, "src"), picturePath(attributes, "fill"),
                        picturePath(attributes, "knob"));
    slider->setPercent(int(attributes.number("percent").value_or(0)));
    if (const auto size = attributes.size("knob-size"))
        slider->setKnobSize(*size);
    return slider;
}

Node* makeCheckBox(Attributes& attributes)
{
    auto* box = make<ui::CheckBox>(picturePath(attributes, "src"), picturePath(attributes, "mark"));
    box->setSelected(attributes.flag("checked").value_or(false));
    return withLook(box, attributes);
}

// --- Containers

template <class T>
T* makePanel(Attributes& attributes)
{
    auto* panel = make<T>();
    panel->setAnchor(kAnchorCenter);
    panel->setFill(attributes.color("color").value_or(Rgba()));
    panel->background().load(picturePath(attributes, "src"));
    panel->background().insets = attributes.insets("slice");
    panel->setCoversWindow(attributes.flag("cover").value_or(false));
    return panel;
}

// Adds to makePanel() what scroll views and lists have in common. An absent `dir` is an empty
// optional, which never equals 1, so the direction is vertical by default.
template <class T>
T* makeScroller(Attributes& attributes)
{
    T* view = makePanel<T>(attributes);
    const bool horizontal = attributes.choice("dir", {"v", "h"}) == 1;
    view->setDirection(horizontal ? ui::ScrollView::Direction::Horizontal : ui::ScrollView::Direction::Vertical);
    view->setBounces(attributes.flag("bounce").value_or(true));
    view->setScrollBarEnabled(attributes.flag("bar").value_or(true));
    return view;
}

Node* makeScrollView(Attributes& attributes)
{
    auto* view = makeScroller<ui::ScrollView>(attributes);
    view->setInnerSize(attributes.size("inner").value_or(Size()));
    return view;
}

Node* makeListView(Attributes& attributes)
{
    auto* list = makeScroller<ui::ListView>(attributes);
    list->setItemGap(attributes.number("gap").value_or(0));
    list->setEndPadding(attributes.number("pad").value_or(0));
    list->setSnapsToCenter(attributes.flag("snap").value_or(false));
    return list;
}

Node* makeNestedFile(Attributes& attributes)
{
    const std::string path = attributes.text("src").value_or("");
    Node* root = SceneFile::load(path);
    // load() has already reported its own mistake and answered null. Failing again here names the
    // place of the nesting and makes the outer file fail too, instead of leaving a gap in it. A
    // file that nests itself also ends up here.
    if (!root)
        attributes.element().fail("cannot load the scene file \"" + path + "\"");
    root->setAnchor(kAnchorCenter);
    return root;
}

Node* makeTileMap(Attributes& attributes)
{
    const std::string path = attributes.text("src").value_or("");
    // The path is tried as written first and then below the folder, the same order in which scene
    // files are found.
    Node* map = TileMap::load(Files::exists(path) ? path : "kanvo/" + path);
    if (!map)
        attributes.element().fail("cannot load the map \"" + path + "\"");
    return map;
}

// --- Texts

bool looksLikeKey(const std::string& name)
{
    const auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
    // "MENU_PLAY" and "A1" pass; "Play" fails on its small letters and "_X" on its first
    // character.
    return !name.empty() && isUpper(name.front()) && std::ranges::none_of(name, [](char c) { return c >= 'a'; });
}

std::string textOfKey(const std::string& key, const Attributes& attributes, const TextLookup& lookUp)
{
    // Without a lookup the key itself is shown. The same happens for a key without a text, but
    // that one is also reported.
    if (!lookUp)
        return key;
    const std::optional<std::string> text = lookUp(key);
    if (!text)
        reportMissing("text", key + " (" + attributes.element().origin + ")");
    return text.value_or(key);
}

// An explicit key beats the literal text. The element's name serves as a key only if it looks like
// one and no literal was given, so a label named TITLE needs no further attribute.
std::string readText(Attributes& attributes, const TextLookup& lookUp)
{
    const std::optional<std::string> literal = attributes.text("text");
    const std::string name = attributes.element().get("name");
    std::string text = literal.value_or("");
    if (const auto key = attributes.text("key"))
        text = textOfKey(*key, attributes, lookUp);
    else if (looksLikeKey(name) && !literal)
        text = textOfKey(name, attributes, lookUp);
    // Turns a backslash followed by "n" into a real line break. The search resumes at the new
    // character, which cannot match again.
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at))
        text.replace(at, 2, "\n");
    return text;
}

TextStyle readTextStyle(Attributes& attributes)
{
    const Vec2 anchor = attributes.anchor("anchor").value_or(kAnchorCenter);
    TextStyle style;
    // An absent font is not equal to 0 and so gives the body font.
    style.font = attributes.choice("font", {"title", "body"}) == 0 ? kTitleFont : kBodyFont;
    style.size = attributes.number("font-size").value_or(style.size);
    style.color = attributes.color("color").value_or(style.color);
    style.outlineWidth = attributes.number("outline").value_or(0);
    style.outlineColor = attributes.color("outline-color").value_or(style.outlineColor);
    style.lineHeight = attributes.number("line-height").value_or(style.lineHeight);
    // Has to follow the outline colour, which the shadow borrows. A shadow of 2 gives the offset
    // {0, -2}.
    if (const float drop = attributes.number("shadow").value_or(0); drop != 0) {
        style.shadowOffset = {0, -drop};
        style.shadowColor = style.outlineColor;
    }
    // Without `align` the text follows the anchor: x of 0, 0.5 and 1 gives 0, 1 and 2 for left,
    // centre and right. The cast relies on HAlign having the same order as the words.
    style.hAlign = HAlign(attributes.choice("align", {"l", "c", "r"}).value_or(int(std::lround(anchor.x * 2))));
    // Flipped because an anchor y of 1 is the top: 2 - 2 = 0 selects "t", while y of 0 gives 2 for
    // "b".
    style.vAlign = VAlign(attributes.choice("valign", {"t", "c", "b"}).value_or(2 - int(std::lround(anchor.y * 2))));
    return style;
}

Node* makeText(Attributes& attributes, const TextLookup& lookUp)
{
    TextStyle style = readTextStyle(attributes);
    const std::optional<Size> box = attributes.size("box");
    const std::optional<float> wrap = attributes.number("wrap");
    // Text shrinks only when it has a box or size to fit into; otherwise it wraps. The size is
    // merely detected here, since applying it is the builder's task.
    style.overflow = box || attributes.element().find("size") ? Overflow::Shrink : Overflow::Wrap;

    auto* text = make<ui::Text>(readText(attributes, lookUp), style);
    // A box wins over `wrap`, which fixes only the width and passes 0 as the height.
    if (box || wrap)
        text->setSize(box.value_or(Size(wrap.value_or(0), 0)));
    if (const auto width = attributes.number("fit"))
        text->setMaxWidth(*width);
    return text;
}

Node* makeEditBox(Attributes& attributes, const TextLookup& lookUp)
{
    auto* box = make<ui::EditBox>(Size(), picturePath(attributes, "src"));
    box->setStyle(readTextStyle(attributes));
    // The initial text is used literally; only the placeholder may be a key for the lookup.
    box->setText(attributes.text("text").value_or(""));
    const std::string placeholder = attributes.text("placeholder").value_or("");
    box->setPlaceholder(looksLikeKey(placeholder) ? textOfKey(placeholder, attributes, lookUp) : placeholder);
    box->setMaxLength(int(attributes.number("max").value_or(0)));
    box->setPassword(attributes.flag("password").value_or(false));
    box->setMultiLine(attributes.flag("lines").value_or(false));
    return box;
}

// These makers take nothing but the attributes, which is why text and edit boxes are not listed.
// The panel entry spells out its return type because a lambda returning ui::Layout* would not
// convert to this function pointer.
constexpr std::pair<std::string_view, Node* (*)(Attributes&)> kKinds[] = {
    {"node", [](Attributes&) { return make<Node>(); }},
    {"sprite", makeSprite},
    {"image", makeImage},
    {"button", makeButton},
    {"panel", [](Attributes& attributes) -> Node* { return makePanel<ui::Layout>(attributes); }},
    {"loading-bar", makeLoadingBar},
    {"slider-base", makeSlider},
    {"check-base", makeCheckBox},
    {"scroll", makeScrollView},
    {"list", makeListView},
    {"file", makeNestedFile},
    {"tmx", makeTileMap},
};

} // namespace

Node* makeNode(Attributes& attributes, const TextLookup& lookUpText)
{
    const Element& element = attributes.element();
    if (element.tag == "text")
        return makeText(attributes, lookUpText);
    if (element.tag == "edit-base")
        return makeEditBox(attributes, lookUpText);
    for (const auto& [tag, makeKind] : kKinds)
        if (tag == element.tag)
            return makeKind(attributes);
    // Character data is kept as children with this tag, so words written between tags get a more
    // helpful message than an unknown tag.
    if (element.tag == Element::kTextTag)
        element.fail("stray text; a label's words go into text=\"...\"");
    element.fail("unknown tag <" + element.tag + ">");
}

} // namespace engine::scenefile
