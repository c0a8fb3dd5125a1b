/*
 * Turns the <anim> elements of a scene into one Storyboard whose animations lie one behind the
 * other on a single run of frames. Reader walks the tree, gathers a draft for each animation name
 * and notes the authored value of each animated property; read then gives the drafts their frames.
 * While reading, it writes tags into the animated elements, so nodes must be built after
 * extractStoryboard and not before. The <anim> elements leave the tree last, once nothing refers
 * to them. Wrong input ends in Element::fail on the element concerned.
 */
#include "platform/engine/scenefile/StoryboardReader.h"

#include "platform/engine/scenefile/Theme.h"
#include "platform/engine/timeline/Storyboard.h"

#include <algorithm>

namespace engine::scenefile {
namespace {

using Property = Storyboard::Property;
using Curve = Storyboard::Curve;

// Far above the tags that code gives to nodes, and low enough to be exact as a float.
constexpr int kFirstGeneratedTag = 1'000'000;

struct PropertyInfo {
    std::string_view name;
    Property property;
    // The attribute that holds the authored value (none for relative properties), and the value without it.
    std::string_view attribute;
    std::string_view neutral;
};

// "scale" is listed twice because it drives two tracks.
constexpr PropertyInfo kProperties[] = {
    {"x", Property::X, "", "0"},
    {"y", Property::Y, "", "0"},
    {"scale", Property::ScaleX, "", "1"},
    {"scale", Property::ScaleY, "", "1"},
    {"scale-x", Property::ScaleX, "", "1"},
    {"scale-y", Property::ScaleY, "", "1"},
    {"rotate", Property::Rotation, "", "0"},
    {"opacity", Property::Opacity, "opacity", "255"},
    {"tint", Property::Tint, "tint", "#ffffff"},
    {"visible", Property::Visible, "hidden", "0"},
    {"src", Property::Picture, "src", ""},
    {"percent", Property::Percent, "percent", "0"},
};

// The words that may follow '~' in a key.
constexpr std::pair<std::string_view, Curve> kCurves[] = {
    {"linear", Curve::Linear}, {"in", Curve::In},           {"out", Curve::Out},
    {"in-out", Curve::InOut},  {"back", Curve::Back},       {"back-in", Curve::BackIn},
    {"bounce", Curve::Bounce}, {"elastic", Curve::Elastic}, {"step", Curve::Step},
};

// Target and property together make a channel; an animation holds at most one track for each.
bool sameChannel(const Storyboard::Track& a, const Storyboard::Track& b)
{
    return a.target == b.target && a.property == b.property;
}

// Arrangements make no node of their own, so their children count as children of the node around
// them: for a <row> with two nodes inside, both nodes are listed and the <row> is not.
void collectNodes(Element& parent, std::vector<Element*>& nodes)
{
    for (Element& child : parent.children) {
        if (child.isArrangement())
            collectNodes(child, nodes);
        else if (child.tag != "anim")
            nodes.push_back(&child);
    }
}

// Searches in the same order as a node does, so an animation and the code agree on what a name means.
Element* findByName(Element& parent, const std::string& name)
{
    std::vector<Element*> nodes;
    collectNodes(parent, nodes);
    for (Element* node : nodes)
        if (node->get("name") == name)
            return node;
    // Goes deeper only after the whole level has been compared, so a direct child wins over a node
    // of the same name inside an earlier sibling.
    for (Element* node : nodes)
        if (Element* found = findByName(*node, name))
            return found;
    return nullptr;
}

// Erasing shifts the remaining siblings, which invalidates references into the children, so this
// must wait until Reader is done.
void removeAnimations(Element& parent)
{
    std::erase_if(parent.children, [](const Element& child) { return child.tag == "anim"; });
    for (Element& child : parent.children)
        removeAnimations(child);
}

// Works in two steps, because neither an animation's length nor the list of resting values is
// settled before the last <anim> has been seen.
class Reader {
public:
    Reader(Element& root, const Theme& theme) : root_(root), theme_(theme) {}

    std::shared_ptr<const Storyboard> read()
    {
        visit(root_);
        auto storyboard = std::make_shared<Storyboard>();
        int frame = 0;
        for (Draft& draft : drafts_) {
            Storyboard::Animation& animation = draft.animation;
            // The authored length is a lower bound: length 20 with a last key at frame 30 gives
            // 30. No track is empty here, as readLine asks for at least one key.
            int length = draft.length;
            for (const Storyboard::Track& track : animation.tracks)
                length = std::max(length, track.keys.back().frame);
            // resting_ is complete by now, so a reset also covers what later animations drive.
            if (draft.resets)
                addRestingTracks(animation);
            // Both end frames belong to the animation, hence the 1 added for the next: lengths 30
            // and 10 give frames 0 to 30 and 31 to 41.
            animation.start = frame;
            animation.end = frame + length;
            frame = animation.end + 1;
            storyboard->animations.push_back(std::move(animation));
        }
        return storyboard;
    }

private:
    struct Draft {
        Storyboard::Animation animation;
        int length = 0;
        bool resets = false;
    };

    void visit(Element& owner)
    {
        for (Element& child : owner.children) {
            if (child.tag == "anim")
                readAnimation(child, owner);
            else
                visit(child);
        }
    }

    // Works on a copy, because take removes each attribute it reads, and whatever is left over is
    // reported as unknown.
    void readAnimation(Element source, Element& owner)
    {
        const std::string name = source.take("name");
        if (name.empty())
            source.fail("<anim> needs a name");
        // Several <anim> elements with one name, wherever they stand in the scene, add to the same
        // draft.
        auto draft = std::ranges::find_if(drafts_, [&](const Draft& other) { return other.animation.name == name; });
        if (draft == drafts_.end())
            draft = drafts_.emplace(draft);
        // Drops what earlier elements of this name gathered, their length and reset too, but keeps
        // the draft's place and so the order of the animations.
        if (source.take("replace") == "1")
            *draft = {};
        draft->animation.name = name;
        // One reset among the elements of a name is enough, whereas the last length given replaces
        // earlier ones.
        draft->resets |= source.take("reset") == "1";
        if (source.find("length"))
            draft->length = evaluateWhole(source.take("length"), source);
        if (!source.attributes.empty())
            source.fail("<anim> has no attribute \"" + source.attributes.front().first + "\"");
        for (const Element& line : source.children)
            readLine(line, owner, draft->animation);
    }

    void readLine(const Element& line, Element& owner, Storyboard::Animation& animation)
    {
        const std::vector<std::string> words = split(line.text);
        if (words.size() < 3)
            line.fail("expected TARGET PROPERTY FRAME:VALUE ...");
        Element& target = resolve(words[0], owner, line);

        bool known = false;
        // The loop goes on after a match, because "scale" has to yield one track for X and one for
        // Y.
        for (const PropertyInfo& info : kProperties) {
            if (info.name != words[1])
                continue;
            known = true;
            refuseFightWithMotion(target, info.property, line);
            Storyboard::Track track{tagOf(target), info.property, {}};
            for (size_t i = 2; i < words.size(); ++i) {
                track.keys.push_back(readKey(words[i], info.property, line));
                // The key just added is at i - 2 and the one before it at i - 3. Equal frames are
                // refused too.
                if (i > 2 && track.keys.back().frame <= track.keys[i - 3].frame)
                    line.fail("frames must ascend");
            }
            rememberResting(track, info, target);
            // A later line for the same channel replaces the earlier one.
            std::erase_if(animation.tracks, [&](const Storyboard::Track& other) { return sameChannel(other, track); });
            animation.tracks.push_back(std::move(track));
        }
        if (!known)
            line.fail("unknown property \"" + words[1] + "\"");
    }

    static Element& resolve(const std::string& path, Element& owner, const Element& line)
    {
        Element* target = &owner;
        // Each step searches below the node found so far: "panel/icon" finds "panel" under the
        // owner, then "icon" under that. "." stays where it is.
        for (const std::string& name : split(path, "/"))
            if (name != "." && !(target = findByName(*target, name)))
                line.fail("no node \"" + path + "\" to animate");
        // findByName passes over arrangements, so this catches an <anim> that sits directly in one
        // and targets ".".
        if (target->isArrangement())
            line.fail("<" + target->tag + "> makes no node to animate");
        return *target;
    }

    // Keeps a motion and a track from both setting one property. A motion is read as a single
    // animation, so front() holds all its tracks; one that drives "scale" blocks "scale-x" as
    // well.
    void refuseFightWithMotion(const Element& target, Property property, const Element& line) const
    {
        if (const std::string* motion = target.find("motion"))
            for (const Storyboard::Track& track : theme_.motion(*motion, target)->animations.front().tracks)
                if (track.property == property)
                    line.fail("the motion \"" + *motion + "\" already drives this; animate a node around it");
    }

    int tagOf(Element& target) const
    {
        // Shared by all scenes read in this process, so generated tags do not start over with the
        // next scene.
        static int nextTag = kFirstGeneratedTag;
        if (&target == &root_)
            return Storyboard::kRoot;
        // An authored tag is kept. A generated one is stored on the element, so further tracks for
        // it get the same tag.
        if (!target.find("tag"))
            target.set("tag", std::to_string(nextTag++));
        return evaluateWhole(target.get("tag"), target);
    }

    Storyboard::Key readKey(std::string_view word, Property property, const Element& line) const
    {
        const size_t colon = word.find(':');
        if (colon == std::string_view::npos)
            line.fail("expected FRAME:VALUE, not \"" + std::string(word) + "\"");
        const size_t tilde = word.find('~');
        // "12:0.5~out" has its colon at 2 and its tilde at 6, which leaves three characters from 3
        // on, "0.5". Without a tilde the count is huge and substr stops at the end of the word.
        Storyboard::Key key = readValue(word.substr(colon + 1, tilde - colon - 1), property, line);
        key.frame = evaluateWhole(word.substr(0, colon), line);
        if (key.frame < 0)
            line.fail("frames start at 0");
        if (tilde != std::string_view::npos) {
            const std::string_view ease = word.substr(tilde + 1);
            const auto curve = std::ranges::find_if(kCurves, [ease](const auto& entry) { return entry.first == ease; });
            if (curve == std::end(kCurves))
                line.fail("unknown ease \"" + std::string(ease) + "\"");
            key.curve = curve->second;
        }
        // These have no values in between, so the step curve overrides any ease given.
        if (property == Property::Visible || property == Property::Picture)
            key.curve = Curve::Step;
        return key;
    }

    Storyboard::Key readValue(std::string_view text, Property property, const Element& where) const
    {
        Storyboard::Key key;
        if (property == Property::Tint)
            key.rgba = theme_.color(text, where);
        else if (property == Property::Picture)
            key.picture = text;
        else
            key.number = evaluate(text, where);
        return key;
    }

    void rememberResting(const Storyboard::Track& track, const PropertyInfo& info, const Element& target)
    {
        // The first mention settles it, as the authored value is the same whichever animation
        // drives the channel.
        if (std::ranges::any_of(resting_, [&](const Storyboard::Track& other) { return sameChannel(other, track); }))
            return;
        Storyboard::Key key = readValue(target.get(info.attribute, info.neutral), info.property, target);
        // hidden="1" reads as 1 and becomes 0, not visible; without the attribute the neutral 0
        // becomes 1.
        if (info.property == Property::Visible)
            key.number = key.number == 0; // The attribute says "hidden".
        resting_.push_back({track.target, track.property, {key}});
    }

    // Gives the animation a one-key track for each known channel it does not drive itself, so that
    // playing it puts back what other animations have changed.
    void addRestingTracks(Storyboard::Animation& animation) const
    {
        for (const Storyboard::Track& resting : resting_)
            if (std::ranges::none_of(animation.tracks, [&](const auto& track) { return sameChannel(track, resting); }))
                animation.tracks.push_back(resting);
    }

    Element& root_;
    const Theme& theme_;
    std::vector<Draft> drafts_;
    std::vector<Storyboard::Track> resting_; // the authored value of everything that is animated
};

} // namespace

std::shared_ptr<const Storyboard> extractStoryboard(Element& scene, const Theme& theme)
{
    auto storyboard = Reader(scene, theme).read();
    removeAnimations(scene);
    return storyboard;
}

// Wraps a copy of the motion as an <anim> in an otherwise empty root, so "." resolves to that root
// and any other name is not found. readAnimation insists on a name, so it gets a fixed one.
std::shared_ptr<const Storyboard> readMotion(const Element& motion, const Theme& theme)
{
    Element holder;
    Element& animation = holder.children.emplace_back(motion);
    animation.tag = "anim";
    animation.set("name", "motion");
    return extractStoryboard(holder, theme);
}

} // namespace engine::scenefile
