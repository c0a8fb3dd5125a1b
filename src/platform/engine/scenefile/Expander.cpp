/*
 * Expands a written scene by a recursive walk that appends its results to an output list. Each
 * element passes a repeat step and then a single-copy step, which decides conditions, fills in
 * text, merges styles and expands the children. The result is either added to the output,
 * dissolved into its children, or handed on as the use of a component. A component's body goes
 * through the same two steps in a scope of its own, which points back to the expanded use so that
 * the main element and the slots can draw on it. Definitions have to be registered before the walk
 * starts.
 */
#include "platform/engine/scenefile/Expander.h"

#include <algorithm>
#include <array>

namespace engine::scenefile {
namespace {

constexpr int kMaxComponentDepth = 24;
constexpr int kMaxRepeats = 2000;
constexpr std::array<std::string_view, 8> kDirectives = {"repeat", "each", "as",     "from",
                                                         "index",  "if",   "unless", "main"};

// Searches depth first in document order and does not test `parent` itself. Parent is a template
// parameter so that a const tree yields a const pointer.
template <class Parent, class Predicate>
Parent* findBelow(Parent& parent, const Predicate& matches)
{
    for (Parent& child : parent.children) {
        if (matches(child))
            return &child;
        if (Parent* found = findBelow(child, matches))
            return found;
    }
    return nullptr;
}

bool hasSlot(const Element& definition, const std::string& name)
{
    return findBelow(definition, [&](const Element& slot) { return slot.tag == "slot" && slot.get("name") == name; });
}

// Only empty text and exactly "0" are false, so "false" and "0.0" both count as true.
bool isTrue(const std::string& value)
{
    return !value.empty() && value != "0";
}

// The defaults let an element without conditions through. With if="{i==2}" the text becomes "1" on
// the pass where i is 2 and "0" on the others.
bool isWanted(const Element& source, const Variables& variables)
{
    return isTrue(interpolate(source.get("if", "1"), variables, source)) &&
           !isTrue(interpolate(source.get("unless"), variables, source));
}

// Binds one item of each="a:1 b:2" to the names of as="x:y". Missing fields are empty.
void bindItem(const Element& source, std::string_view item, Variables& variables)
{
    // With as="x:y" the item "a:1" binds x to "a" and y to "1". The item "a" leaves y empty, and
    // the third field of "a:1:2" is dropped.
    for (const std::string& name : split(source.get("as", "it"), ":")) {
        const std::string_view field = item.substr(0, item.find(':'));
        variables[name] = field;
        // The last field has no colon after it, so the length is clamped to what is left.
        item.remove_prefix(std::min(item.size(), field.size() + 1));
    }
}

} // namespace

void addComponent(ElementsByName& components, Element definition)
{
    // Once the tag is taken out, the remaining attributes are the parameters with their defaults.
    const std::string tag = definition.take("tag");
    if (definition.tag != "define" || tag.empty() || definition.children.empty())
        definition.fail("expected <define tag=\"...\"> with at least one element");
    if (const auto earlier = components.find(tag); earlier != components.end())
        definition.fail("<" + tag + "> is already defined at " + earlier->second.origin);

    Element* main = findBelow(definition, [](const Element& element) { return element.find("main"); });
    if (!main) {
        main = &definition.children.front();
        main->set("main", "1");
    }
    // The added slot comes last, so the children of a use follow the main element's own.
    if (!hasSlot(definition, ""))
        main->children.push_back({"slot", {}, {}, {}, main->origin});
    components.emplace(tag, std::move(definition));
}

// Both maps are kept by reference and must outlive the Expander.
Expander::Expander(const ElementsByName& styles, const ElementsByName& components)
    : styles_(styles), sharedComponents_(components)
{
}

Element Expander::expand(const Element& root)
{
    if (root.tag != "scene")
        root.fail("a scene file starts with <scene>");
    // Collecting these first lets a file use a component above its definition. They stay in the
    // Expander, so a second expand() of the same definitions would fail as duplicates; use one
    // Expander per file.
    for (const Element& child : root.children)
        if (child.tag == "define")
            addComponent(ownComponents_, child);

    std::vector<Element> out;
    expandOnce(root, {}, out);
    if (out.empty())
        root.fail("<scene> cannot have a condition");
    return std::move(out.front());
}

void Expander::expandRepeats(const Element& source, const Scope& scope, std::vector<Element>& out) const
{
    const bool listed = source.find("each");
    if (!listed && !source.find("repeat")) {
        expandOnce(source, scope, out);
        return;
    }
    const auto filled = [&](const char* name) { return interpolate(source.get(name, "0"), scope.variables, source); };
    const std::vector<std::string> items = split(filled("each"));
    // A fractional count rounds up: repeat="2.5" runs for 0, 1 and 2. Zero or less makes no
    // copies.
    const float count = listed ? static_cast<float>(items.size()) : evaluate(filled("repeat"), source);
    if (count > kMaxRepeats)
        source.fail("too many repeats");

    const int first = evaluateWhole(filled("from"), source);
    Scope inner = scope;
    for (int i = 0; static_cast<float>(i) < count; ++i) {
        // The sum is 64-bit so that a large `from` cannot overflow. The index is bound before the
        // item, so a name in `as` that equals it wins.
        inner.variables[source.get("index", "i")] = std::to_string(int64_t{first} + i);
        if (listed)
            bindItem(source, items[static_cast<size_t>(i)], inner.variables);
        expandOnce(source, inner, out);
    }
}

void Expander::expandOnce(const Element& source, const Scope& scope, std::vector<Element>& out) const
{
    if (source.tag == "define" || !isWanted(source, scope.variables))
        return;
    if (source.tag == "slot") {
        fillSlot(source, scope, out);
        return;
    }

    Element element;
    element.tag = source.tag;
    // Set before any interpolation, because mistakes found there are blamed on `element`.
    element.origin = scope.use ? scope.use->origin + " > " + source.origin : source.origin;
    element.text = interpolate(source.text, scope.variables, element);
    for (const auto& [name, value] : source.attributes)
        if (std::ranges::find(kDirectives, name) == kDirectives.end())
            element.attributes.emplace_back(name, interpolate(value, scope.variables, element));
    // What the use did not spend on parameters overrides the main element. These values were
    // already interpolated in the user's scope.
    if (scope.use && source.find("main"))
        for (const auto& [name, value] : scope.use->attributes)
            element.set(name, value);

    // An empty attribute counts as absent, so that components can pass on optional parameters. Only a parameter
    // can be emptied on purpose.
    const Element* component = findComponent(element.tag);
    // Must come before the styles, so that a dropped attribute can still get its value from one.
    std::erase_if(element.attributes, [component](const Element::Attribute& attribute) {
        return attribute.second.empty() && !(component && component->find(attribute.first));
    });

    const std::vector<std::string> styles = split(element.take("style"));
    // Runs backwards because applyStyle() only fills gaps: with style="a b", b is applied first
    // and wins over a. The element's own attributes beat both, and the style named after the tag
    // comes last.
    for (auto name = styles.rbegin(); name != styles.rend(); ++name) {
        const auto style = styles_.find(*name);
        if (style == styles_.end())
            element.fail("unknown style \"" + *name + "\"");
        applyStyle(element, style->second);
    }
    if (const auto style = styles_.find(element.tag); style != styles_.end())
        applyStyle(element, style->second);

    // Children are expanded in the scope where they were written, so slot content sees the user's
    // variables and not the component's parameters.
    for (const Element& child : source.children)
        expandRepeats(child, scope, element.children);

    if (component) {
        expandComponent(*component, std::move(element), scope.depth + 1, out);
    } else if (element.tag == "group" || element.tag == "keys") {
        if (!element.attributes.empty())
            element.fail("<" + element.tag + "> makes no node, so it has no \"" + element.attributes[0].first + "\"");
        std::ranges::move(element.children, std::back_inserter(out));
    } else {
        out.push_back(std::move(element));
    }
}

void Expander::expandComponent(const Element& definition, Element use, int depth, std::vector<Element>& out) const
{
    // Each nested use adds one to the depth, which stops a component that leads back to itself.
    if (depth > kMaxComponentDepth)
        definition.fail("<" + use.tag + "> contains itself");

    for (const Element& child : use.children)
        if (!hasSlot(definition, child.get("slot")))
            child.fail("<" + use.tag + "> has no slot \"" + child.get("slot") + "\"");

    Scope scope{.variables = {}, .use = &use, .depth = depth};
    // Defaults are filled in attribute order and can refer to earlier parameters: with w="10"
    // h="{w}", a use that sets w to 30 also gets h as 30.
    for (const auto& [name, fallback] : definition.attributes)
        scope.variables[name] = use.find(name) ? use.take(name) : interpolate(fallback, scope.variables, definition);

    // The use's own slot names a place in an enclosing component, so it moves to the elements made
    // here and not to the main element. Counting from `first` spares siblings already in `out`.
    const std::string slot = use.take("slot");
    const size_t first = out.size();
    for (const Element& child : definition.children)
        expandRepeats(child, scope, out);
    for (size_t i = first; i < out.size() && !slot.empty(); ++i)
        out[i].set("slot", slot);
}

void Expander::fillSlot(const Element& slot, const Scope& scope, std::vector<Element>& out) const
{
    if (!scope.use)
        slot.fail("<slot> belongs in a <define>");
    // Children are copied, not moved, since a slot can be repeated or occur twice. They are
    // already expanded, and the slot's name is compared as written.
    for (const Element& child : scope.use->children) {
        if (child.get("slot") == slot.get("name")) {
            out.push_back(child);
            out.back().take("slot");
        }
    }
}

void Expander::applyStyle(Element& element, const Element& style) const
{
    for (const auto& [name, value] : style.attributes)
        element.setIfAbsent(name, value);
}

// The file's own definitions come first and hide shared ones with the same tag. Null means a plain
// element.
const Element* Expander::findComponent(const std::string& tag) const
{
    for (const ElementsByName* components : {&ownComponents_, &sharedComponents_})
        if (const auto found = components->find(tag); found != components->end())
            return &found->second;
    return nullptr;
}

} // namespace engine::scenefile
