/*
 * Spells numbers, flags, vectors and matrices as text, with a fixed six decimals for each float.
 */
#include "framework/io/ValueText.h"

#include "framework/math/Matrix44.h"

using Util::String;

namespace IO {

String toText(bool value)
{
    return value ? "true" : "false";
}

String toText(int value)
{
    return String::StaticFormat("%d", value);
}

String toText(long value)
{
    return String::StaticFormat("%ld", value);
}

String toText(float value)
{
    // 0.1 becomes "0.100000"; anything finer than six decimals is lost, so 0.0000001 becomes
    // "0.000000".
    return String::StaticFormat("%.6f", value);
}

String toText(const Math::float2& value)
{
    return String::StaticFormat("%.6f,%.6f", value.x, value.y);
}

String toText(const Math::float3& value)
{
    return String::StaticFormat("%.6f,%.6f,%.6f", value.x, value.y, value.z);
}

String toText(const Math::float4& value)
{
    return String::StaticFormat("%.6f,%.6f,%.6f,%.6f", value.x, value.y, value.z, value.w);
}

String toText(const Math::matrix44& value)
{
    Util::Array<String> numbers;
    // Row by row, joined with a comma and a space, where the vectors use a bare comma.
    for (const auto& row : value.m)
        for (const float element : row)
            numbers.Append(toText(element));
    return String::Concatenate(numbers, ", ");
}

} // namespace IO
