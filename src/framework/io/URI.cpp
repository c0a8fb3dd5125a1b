/*
 * Splits a path text into a URI and joins the parts back into text. Split fills only the scheme
 * and local path, after resolving assigns; Build, GetTail and GetHostAndLocalPath read whatever
 * the public parts hold at that moment.
 */
#include "framework/io/URI.h"

#include "framework/io/AssignRegistry.h"

namespace IO {
namespace {

// The folders from one called "onlyname" on are left out: "sprite/onlyname/a/b.png" is "sprite/b.png".
Util::String withoutOnlyNameFolders(const Util::String& path)
{
    const int cut = path.FindStringIndex("onlyname");
    if (cut == -1)
        return path;
    const Util::String rest = path.ExtractToEnd(cut);
    // With no slash after the match, as in "sprite/onlyname.png", there is no folder to drop and
    // the path stays whole.
    const char* slash = rest.GetLastSlash();
    return slash ? Util::String(path.ExtractRange(0, cut).str() + (slash + 1)) : path;
}

// The part between its marks; nothing at all for an empty part.
std::string marked(const char* before, const Util::String& part, const char* after = "")
{
    return part.IsEmpty() ? std::string() : before + part.str() + after;
}

} // namespace

bool URI::Split(const Util::String& path)
{
    const AssignRegistry* registry = AssignRegistry::ms_pSingleton;
    // Resolved into a string of its own before Clear, so the path may even be one of this URI's
    // parts. Without a registry, assigns stay as written.
    const Util::String resolved = registry ? registry->ResolveAssignsInString(path) : path;
    Clear();
    // Must follow Clear, which sets the flag back to true.
    m_empty = false;
    scheme = "file";
    localPath = withoutOnlyNameFolders(resolved);
    return true;
}

Util::String URI::Build() const
{
    return marked("", scheme, "://") + marked("", userInfo, "@") + host.str() + marked(":", port) +
           marked("/", localPath) + marked("#", fragment) + marked("?", query);
}

Util::String URI::GetTail() const
{
    return localPath.str() + marked("#", fragment) + marked("?", query);
}

Util::String URI::GetHostAndLocalPath() const
{
    const std::string path = marked("//", host, "/") + localPath.str();
    // "./a.txt" becomes "a.txt", while a bare "./" is kept.
    return path.size() > 2 && path.starts_with("./") ? path.substr(2) : path;
}

void URI::AppendLocalPath(const Util::String& part)
{
    localPath += "/" + part.str();
}

Util::Map<Util::String, Util::String> URI::ParseQuery() const
{
    Util::Map<Util::String, Util::String> values;
    for (const Util::String& member : query.Tokenize("&"))
        if (const auto parts = member.Tokenize("="); parts.Size() == 2)
            values.Add(parts[0], parts[1]);
    return values;
}

} // namespace IO
