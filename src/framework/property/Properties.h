#pragma once

#include "framework/property/PropertyData.h"
#include "framework/property/PropertyTypeArray.h"

#include <cstdint>
#include <type_traits>

// Lists the saved fields of a class that opens with DECLARE_CLASS_WITH_PROPERTIES, and registers the class under its
// own name. In its source file:
//
//     DEFINE_PROPERTIES(DataHero)
//     {
//         PROPERTY(upgradeCost);
//         PROPERTY_AS("Explain_g", explain);
//         PROPERTY_WITH("List", records, PropertyTypeMapObject<int, DataSkill>);
//     }
//
// The field's type picks the descriptor: bool, int, an enumeration of int size, float, Util::String, Math::float2 to
// float4, a C array of one of these, or a Util::Array of ints or strings. PROPERTY_WITH names any other descriptor.
#define DEFINE_PROPERTIES(Class) DEFINE_DERIVED_PROPERTIES(Class, Core::RefCount)

#define DEFINE_DERIVED_PROPERTIES(Class, Parent)                                                                       \
    Property::OrderList Class::ms_PropertyOrderList;                                                                   \
    Property::PropertyData Class::m_Property(&Class::DefineProperties);                                                \
    DEFINE_CLASS_MEMBERS(Class, #Class, &Parent::ms_Rtti, &Class::m_Property);                                         \
    const Property::OrderList& Class::GetPropertyOrderList() const                                                     \
    {                                                                                                                  \
        return ms_PropertyOrderList;                                                                                   \
    }                                                                                                                  \
    void Class::DefineProperties()

#define PROPERTY(member) PROPERTY_AS(#member, member)
#define PROPERTY_AS(name, member) Property::declare<PropertyOwner>(name, &PropertyOwner::member)
#define PROPERTY_WITH(name, member, ...) Property::declareWith<PropertyOwner, __VA_ARGS__>(name, &PropertyOwner::member)

namespace Property {

// Counted from the Core::RefCount base, since that is the pointer which descriptors are handed.
template <class Class, class Field, class Holder>
unsigned long offsetOf(Field Holder::*member)
{
    alignas(Class) char storage[sizeof(Class)];
    Class* object = reinterpret_cast<Class*>(storage);
    return reinterpret_cast<char*>(&(object->*member)) - reinterpret_cast<char*>(static_cast<Core::RefCount*>(object));
}

template <class T>
consteval Util::Variant::Type typeCodeOf()
{
    using Type = Util::Variant::Type;
    if constexpr (std::is_same_v<T, bool>)
        return Type::Bool;
    else if constexpr (std::is_same_v<T, int> || (std::is_enum_v<T> && sizeof(T) == sizeof(int)))
        return Type::Int;
    else if constexpr (std::is_same_v<T, float>)
        return Type::Float;
    else if constexpr (std::is_same_v<T, Math::float2>)
        return Type::Float2;
    else if constexpr (std::is_same_v<T, Math::float3>)
        return Type::Float3;
    else if constexpr (std::is_same_v<T, Math::float4>)
        return Type::Float4;
    else {
        static_assert(std::is_same_v<T, Util::String>, "This type of field cannot be saved; texts are Util::String");
        return Type::String;
    }
}

template <class Class>
void noteOrder(const char* name)
{
    OrderList& order = Class::ms_PropertyOrderList;
    order.emplace(static_cast<int>(order.size()), name);
}

// The descriptor is constructed from the name, the offset and the size of the field.
template <class Class, class Descriptor, class Field, class Holder>
void declareWith(const char* name, Field Holder::*member)
{
    Class::m_Property.Adopt(
        std::make_unique<Descriptor>(name, offsetOf<Class>(member), static_cast<int>(sizeof(Field))));
    noteOrder<Class>(name);
}

template <class Class, class Field, class Holder>
void declare(const char* name, Field Holder::*member)
{
    constexpr int count =
        std::is_array_v<Field> ? static_cast<int>(std::extent_v<Field>) : PropertyTypeBase::kSingleValue;
    Class::m_Property.RegisterProp(typeCodeOf<std::remove_extent_t<Field>>(), name, offsetOf<Class>(member), "", count);
    noteOrder<Class>(name);
}

template <class Class, class Element, class Holder>
void declare(const char* name, Util::Array<Element> Holder::*member)
{
    declareWith<Class, PropertyTypeArray<Element>>(name, member);
}

} // namespace Property
