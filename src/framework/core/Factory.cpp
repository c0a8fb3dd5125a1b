/*
 * Keeps class records by name in a single factory and creates objects through them. Create finds
 * the record and lets it build the object.
 */
#include "framework/core/Factory.h"

namespace Core {
namespace {

// A plain pointer: it has to be ready before any static constructor, and outlast every static destructor.
constinit Factory* theFactory = nullptr;

} // namespace

Factory* Factory::Instance()
{
    // Made on demand, because static constructors in different source files run in no fixed order
    // and any of them may be the first to register.
    if (!theFactory)
        theFactory = new Factory;
    return theFactory;
}

void Factory::Destroy()
{
    delete theFactory;
    // Without this, Instance() would go on answering the deleted factory.
    theFactory = nullptr;
}

void Factory::Register(const Rtti* rtti, const Util::String& className)
{
    if (!ClassExists(className))
        m_classes.Add(className, rtti);
}

bool Factory::ClassExists(const Util::String& className) const
{
    return m_classes.Contains(className);
}

const Rtti* Factory::GetClassRtti(const Util::String& className) const
{
    return m_classes[className];
}

std::shared_ptr<RefCount> Factory::Create(const Util::String& className) const
{
    const Rtti* rtti = GetClassRtti(className);
    return rtti ? rtti->Create() : nullptr;
}

Util::Array<const Rtti*> Factory::GetDerivedClassList(const Util::String& className) const
{
    Util::Array<const Rtti*> derived;
    // A record is given its parent but not its children, so finding the descendants means asking
    // every record.
    for (const auto& [name, rtti] : m_classes.Content())
        if (rtti->IsDerivedFrom(className))
            derived.Append(rtti);
    return derived;
}

} // namespace Core
