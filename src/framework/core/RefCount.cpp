/*
 * Defines the root class record, which has no parent and no property table.
 */
#include "framework/core/RefCount.h"

namespace Core {

DEFINE_CLASS_MEMBERS(RefCount, "RefCount", nullptr, nullptr);

const Property::OrderList& RefCount::GetPropertyOrderList() const
{
    // Shared by every class that does not override this, and static because a reference is
    // returned.
    static const Property::OrderList none;
    return none;
}

} // namespace Core
