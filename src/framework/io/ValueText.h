#pragma once

#include "framework/util/String.h"

namespace IO {

// How values are spelt in XML attributes and in a property's text form. Util::String's As... operations read them.
inline const Util::String& toText(const Util::String& value)
{
    return value;
}
Util::String toText(bool value);
Util::String toText(int value);
Util::String toText(long value);
Util::String toText(float value);
Util::String toText(const Math::float2& value);
Util::String toText(const Math::float3& value);
Util::String toText(const Math::float4& value);
Util::String toText(const Math::matrix44& value);

} // namespace IO
