#pragma once

#include "framework/core/Rtti.h"

namespace Core {

// The root of property tables, so that a class record can point at one without knowing the property system.
class PropertyBase {
public:
    static Rtti ms_Rtti;

    virtual ~PropertyBase() = default;
    virtual const Rtti* GetRtti() const;
};

} // namespace Core
