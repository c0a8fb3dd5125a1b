#pragma once

#include "framework/core/CurrentInstance.h"
#include "framework/core/RefCount.h"
#include "framework/io/URI.h"
#include "framework/util/HashTable.h"

namespace IO {

struct Assign {
    Util::String name;
    Util::String path;
};

// Short names for folders, so that "data:x.xml" stands for "data/x.xml". While a registry exists, every URI that is
// made from a text goes through it.
class AssignRegistry final : public Core::RefCount, public Core::CurrentInstance<AssignRegistry> {
    DECLARE_CLASS(AssignRegistry)

    AssignRegistry() : CurrentInstance(this) {}

    void Setup();
    // The platform has none to add.
    void SetupSystemAssigns() {}
    void SetupProjectAssigns();
    void Discard();
    bool IsValid() const { return m_valid; }

    // Replaces an assign of the same name.
    void SetAssign(const Assign& assign);
    bool HasAssign(const Util::String& name) const { return m_assigns.Contains(name); }
    Util::String GetAssign(const Util::String& name) const { return m_assigns[name]; }
    void ClearAssign(const Util::String& name) { m_assigns.Erase(name); }
    Util::Array<Assign> GetAllAssigns() const;

    // Also turns backslashes into slashes and drops slashes at the end.
    Util::String ResolveAssignsInString(const Util::String& text) const;
    URI ResolveAssigns(const URI& uri) const;

private:
    static constexpr int kBucketCount = 128;

    bool m_valid = false;
    Util::HashTable<Util::String, Util::String> m_assigns{kBucketCount};
};

} // namespace IO
