/*
 * Expands folder names that stand before a colon, by repeated substitution from a table. Setup
 * fills the table with the project's names, SetAssign can replace them later, and Discard empties
 * it. Only the leading name is rewritten in each round, so one assign may refer to another.
 */
#include "framework/io/AssignRegistry.h"

#include "framework/io/AndroidFSWrapper.h"

namespace IO {
namespace {

// A single letter before the colon is a drive.
constexpr int kShortestName = 2;
// Assigns that lead back to themselves would otherwise resolve for ever.
constexpr int kMostRewrites = 256;

// A path that ends in a colon gets no slash, so that the next round can look up what follows:
// "export:a" becomes "root:a", not "root:/a".
Util::String joined(Util::String path, const Util::String& rest)
{
    if (path.IsEmpty())
        return path;
    if (!path.view().ends_with(':') && !path.view().ends_with(":/"))
        path += "/";
    return path + rest;
}

} // namespace

DEFINE_CLASS(AssignRegistry, "IO::AssignRegistry", Core::RefCount);

void AssignRegistry::Setup()
{
    m_valid = true;
    SetupProjectAssigns();
}

void AssignRegistry::SetupProjectAssigns()
{
    SetAssign({"root", ANDROID_OS::AndroidFSWrapper::GetHomeDirectory()});
    SetAssign({"export", "root:"});
    SetAssign({"data", "data"});
    SetAssign({"sprite", "sprite"});
    SetAssign({"level", "level"});
    SetAssign({"ui", "ui"});
    SetAssign({"sound", "sound_low"});
    SetAssign({"shader", "shader"});
}

void AssignRegistry::Discard()
{
    m_assigns.Clear();
    m_valid = false;
}

void AssignRegistry::SetAssign(const Assign& assign)
{
    m_assigns.Erase(assign.name);
    m_assigns.Add(assign.name, assign.path);
}

Util::Array<Assign> AssignRegistry::GetAllAssigns() const
{
    Util::Array<Assign> assigns;
    for (const auto& [name, path] : m_assigns.Content())
        assigns.Append({name, path});
    return assigns;
}

// "ui:a\b/" becomes "ui/a\b/" in the first round, finds no further colon, and ends as "ui/a/b". In
// "c:/x" the colon is at index 1, below kShortestName, so the drive stays. An unknown name such as
// "http" also ends the loop and is kept.
Util::String AssignRegistry::ResolveAssignsInString(const Util::String& text) const
{
    Util::String result = text;
    for (int rewrites = 0; rewrites < kMostRewrites; ++rewrites) {
        const int colon = result.FindCharIndex(':');
        const Util::String name = result.ExtractRange(0, colon);
        if (colon < kShortestName || !HasAssign(name))
            break;
        result = joined(GetAssign(name), result.ExtractToEnd(colon + 1));
    }
    result.ReplaceChars("\\", '/');
    result.TrimRight("/");
    return result;
}

URI AssignRegistry::ResolveAssigns(const URI& uri) const
{
    return URI(ResolveAssignsInString(uri.Build()));
}

} // namespace IO
