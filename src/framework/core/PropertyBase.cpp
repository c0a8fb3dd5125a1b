/*
 * Defines the class record of property tables, a root with neither parent nor creator.
 */
#include "framework/core/PropertyBase.h"

namespace Core {

Rtti PropertyBase::ms_Rtti("Core::PropertyBase", nullptr, nullptr, sizeof(PropertyBase), nullptr);

const Rtti* PropertyBase::GetRtti() const
{
    return &ms_Rtti;
}

} // namespace Core
