/*
 * Lets code ask a class record about its ancestry, create instances and obtain raw memory for
 * them. A new record hands its own address to the factory, and ancestry questions climb the parent
 * links until one matches or the parent is null.
 */
#include "framework/core/Rtti.h"

#include "framework/core/Factory.h"

#include <cstdlib>

namespace Core {

Rtti::Rtti(const char* name, Creator creator, const Rtti* parent, int instanceSize, PropertyBase* properties)
    : m_name(name), m_parent(parent), m_creator(creator), m_instanceSize(instanceSize), m_properties(properties)
{
    Register();
}

bool Rtti::Register() const
{
    Factory::Instance()->Register(this, m_name);
    return true;
}

std::shared_ptr<RefCount> Rtti::Create() const
{
    return m_creator ? m_creator() : nullptr;
}

// Records are compared by address here, whereas the overload below compares names.
bool Rtti::IsDerivedFrom(const Rtti& other) const
{
    return this == &other || (m_parent && m_parent->IsDerivedFrom(other));
}

bool Rtti::IsDerivedFrom(const Util::String& className) const
{
    return m_name == className || (m_parent && m_parent->IsDerivedFrom(className));
}

// The bytes are uninitialised and no constructor runs on them. They come from malloc, so
// FreeInstanceMemory is their way back.
void* Rtti::AllocInstanceMemory() const
{
    return std::malloc(m_instanceSize);
}

void Rtti::FreeInstanceMemory(void* block) const
{
    std::free(block);
}

} // namespace Core
