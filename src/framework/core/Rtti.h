#pragma once

#include "framework/util/String.h"

#include <memory>

namespace Core {

class PropertyBase;
class RefCount;

// The class record of a reflectable class: its name, its parent, how to create one and its property table.
// Constructing a record registers it with the factory, unless the name is taken.
class Rtti {
public:
    using Creator = std::shared_ptr<RefCount> (*)();

    Rtti(const char* name, Creator creator, const Rtti* parent, int instanceSize, PropertyBase* properties);
    Rtti(const Rtti&) = delete;
    Rtti& operator=(const Rtti&) = delete;

    const Util::String& GetName() const { return m_name; }
    const Rtti* GetParent() const { return m_parent; }
    int GetInstanceSize() const { return m_instanceSize; }
    // Null for a class without saved fields.
    PropertyBase* GetPropertyTable() const { return m_properties; }

    // Registers this record unless the factory knows its name; always true.
    bool Register() const;
    // Empty for a class without a creator.
    std::shared_ptr<RefCount> Create() const;
    // A class counts as derived from itself.
    bool IsDerivedFrom(const Rtti& other) const;
    bool IsDerivedFrom(const Util::String& className) const;

    void* AllocInstanceMemory() const;
    void FreeInstanceMemory(void* block) const;

private:
    Util::String m_name;
    const Rtti* m_parent;
    Creator m_creator;
    int m_instanceSize;
    PropertyBase* m_properties;
};

} // namespace Core
