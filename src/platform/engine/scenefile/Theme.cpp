/*
 * Loads the shared definitions of a resource folder into maps keyed by name and answers lookups in
 * them. load parses theme.xml first and then the component files, handing each top-level entry to
 * add in document order. That order matters: colour names are resolved while an entry is read, so
 * a colour must stand before the colours and motions that use it by name.
 */
#include "platform/engine/scenefile/Theme.h"

#include "platform/engine/scenefile/StoryboardReader.h"
#include "platform/engine/services/Files.h"

#include <charconv>

namespace engine::scenefile {

Theme Theme::load(const std::string& folder)
{
    Theme theme;
    const std::string path = Files::fullPath(folder + "theme.xml");
    if (path.empty())
        return theme;

    // Keeps the trailing slash: "res/theme.xml" gives "res/".
    const std::string fullFolder = path.substr(0, path.rfind('/') + 1);
    std::vector<std::string> files = {"theme.xml"};
    for (const std::string& file : Files::listRecursively(fullFolder + "components"))
        if (file.ends_with(".xml"))
            files.push_back("components/" + file);

    for (const std::string& file : files) {
        Element document = Element::parse(Files::read(fullFolder + file).value_or(""), file);
        for (Element& entry : document.children)
            theme.add(std::move(entry));
    }
    return theme;
}

void Theme::add(Element entry)
{
    if (entry.tag == "define") {
        addComponent(components_, std::move(entry));
        return;
    }
    // Taken off first, as the rest of the entry is kept as the style or read as an <anim>, which
    // gets its own name in readMotion.
    const std::string name = entry.take("name");
    bool isNew = false;
    if (entry.tag == "color")
        isNew = colors_.emplace(name, color(entry.get("value"), entry)).second;
    else if (entry.tag == "style")
        isNew = styles_.emplace(name, entry).second;
    else if (entry.tag == "motion")
        isNew = motions_.emplace(name, readMotion(entry, *this)).second;
    else
        entry.fail("expected <color>, <style>, <motion> or <define>");
    // emplace leaves an existing entry alone and answers false, so a duplicate is reported instead
    // of replacing the first.
    if (!isNew)
        entry.fail("there already is a " + entry.tag + " \"" + name + "\"");
}

uint32_t Theme::color(std::string_view text, const Element& where) const
{
    if (const auto named = colors_.find(text); named != colors_.end())
        return named->second;

    // Both lengths count the '#'.
    constexpr size_t kOpaqueLength = 7;
    constexpr size_t kTranslucentLength = 9;
    uint32_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character that is no hex digit, so "#12g456" ends early and is
    // refused.
    if (!text.starts_with('#') || (text.size() != kOpaqueLength && text.size() != kTranslucentLength) ||
        std::from_chars(text.data() + 1, end, value, 16).ptr != end)
        where.fail("unknown colour \"" + std::string(text) + "\"");
    // "#ff8000" is read as 0xff8000, moves up one byte and gets full alpha: 0xff8000ff.
    return text.size() == kOpaqueLength ? value << 8 | 0xff : value;
}

std::shared_ptr<const Storyboard> Theme::motion(std::string_view name, const Element& where) const
{
    const auto found = motions_.find(name);
    if (found == motions_.end())
        where.fail("unknown motion \"" + std::string(name) + "\"");
    return found->second;
}

} // namespace engine::scenefile
