#include "framework/util/Variant.h"

#include "framework/core/Log.h"
#include "framework/math/Matrix44.h"
#include "framework/util/Blob.h"

#include <utility>

namespace Util {
namespace {

using Type = Variant::Type;
using ObjectPointer = std::shared_ptr<Core::RefCount>;

// How to make, duplicate and free the object of a type that a variant keeps on the heap.
struct HeapKind {
    void* (*make)();
    void* (*duplicate)(const void*);
    void (*free)(void*);
};

template <class T>
constexpr HeapKind kHeapKind{
    []() -> void* { return new T(); },
    [](const void* source) -> void* { return new T(*static_cast<const T*>(source)); },
    [](void* object) { delete static_cast<T*>(object); },
};

// Null for the types that lie in the variant itself.
const HeapKind* heapKindOf(Type type)
{
    switch (type) {
    case Type::String: return &kHeapKind<std::string>;
    case Type::Matrix44: return &kHeapKind<Math::matrix44>;
    case Type::Blob: return &kHeapKind<Blob>;
    case Type::Object: return &kHeapKind<ObjectPointer>;
    case Type::IntArray: return &kHeapKind<Array<int>>;
    case Type::FloatArray: return &kHeapKind<Array<float>>;
    case Type::BoolArray: return &kHeapKind<Array<bool>>;
    case Type::Float4Array: return &kHeapKind<Array<Math::float4>>;
    case Type::StringArray: return &kHeapKind<Array<String>>;
    case Type::Matrix44Array: return &kHeapKind<Array<Math::matrix44>>;
    case Type::BlobArray: return &kHeapKind<Array<Blob>>;
    default: return nullptr;
    }
}

bool isVector(Type type)
{
    return type == Type::Float2 || type == Type::Float3 || type == Type::Float4;
}

bool liesInPlace(Type type)
{
    return type == Type::Void || type == Type::Int || type == Type::Float || type == Type::Bool || isVector(type) ||
           type == Type::VoidPtr;
}

template <class Element, class Source>
Array<Element> toArray(const std::vector<Source>& values)
{
    Array<Element> array;
    for (const Source& value : values)
        array.Append(value);
    return array;
}

} // namespace

template <class T>
void Variant::hold(Type type, T value)
{
    Delete();
    m_value.pointer = new T(std::move(value));
    m_type = type;
}

template <class T>
const T& Variant::held(Type type) const
{
    static const T empty{};
    return m_type == type ? *static_cast<const T*>(m_value.pointer) : empty;
}

Variant::Variant(int value) : m_type(Type::Int)
{
    m_value.integer = value;
}

Variant::Variant(float value) : m_type(Type::Float), m_value{{value}} {}

Variant::Variant(const Math::float2& value) : m_type(Type::Float2), m_value{{value.x, value.y}} {}

Variant::Variant(const Math::float3& value) : m_type(Type::Float3), m_value{{value.x, value.y, value.z}} {}

Variant::Variant(const Math::float4& value) : m_type(Type::Float4), m_value{{value.x, value.y, value.z, value.w}} {}

Variant::Variant(const Math::matrix44& value)
{
    hold(Type::Matrix44, value);
}

Variant::Variant(const char* text) : Variant(std::string_view(text ? text : "")) {}

Variant::Variant(const std::string& text) : Variant(std::string_view(text)) {}

Variant::Variant(const String& text) : Variant(text.view()) {}

Variant::Variant(std::string_view text)
{
    hold(Type::String, std::string(text));
}

Variant::Variant(const Blob& value)
{
    hold(Type::Blob, value);
}

Variant::Variant(ObjectPointer object)
{
    hold(Type::Object, std::move(object));
}

Variant::Variant(const Array<int>& values)
{
    hold(Type::IntArray, values);
}

Variant::Variant(const Array<float>& values)
{
    hold(Type::FloatArray, values);
}

Variant::Variant(const Array<bool>& values)
{
    hold(Type::BoolArray, values);
}

Variant::Variant(const Array<Math::float4>& values)
{
    hold(Type::Float4Array, values);
}

Variant::Variant(const Array<String>& values)
{
    hold(Type::StringArray, values);
}

Variant::Variant(const Array<Math::matrix44>& values)
{
    hold(Type::Matrix44Array, values);
}

Variant::Variant(const Array<Blob>& values)
{
    hold(Type::BlobArray, values);
}

Variant::Variant(const std::vector<int>& values)
{
    hold(Type::IntArray, toArray<int>(values));
}

Variant::Variant(const std::vector<std::string>& values)
{
    hold(Type::StringArray, toArray<String>(values));
}

Variant::Variant(void* pointer) : m_type(Type::VoidPtr)
{
    m_value.pointer = pointer;
}

Variant::Variant(const Variant& other)
{
    Copy(other);
}

Variant::Variant(Variant&& other) noexcept
{
    *this = std::move(other);
}

Variant::~Variant()
{
    Delete();
}

Variant& Variant::operator=(const Variant& other)
{
    Copy(other);
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this == &other)
        return *this;
    Delete();
    m_type = std::exchange(other.m_type, Type::Void);
    m_text = other.m_text;
    m_value = std::exchange(other.m_value, {});
    return *this;
}

Variant& Variant::operator=(const std::string& text)
{
    if (m_type == Type::String)
        *static_cast<std::string*>(m_value.pointer) = text;
    else
        hold(Type::String, text);
    return *this;
}

Variant& Variant::operator=(const char* text)
{
    return *this = std::string(text ? text : "");
}

void Variant::Delete()
{
    if (const HeapKind* kind = heapKindOf(m_type))
        kind->free(m_value.pointer);
    m_type = Type::Void;
    m_value = {};
}

void Variant::Copy(const Variant& other)
{
    if (this == &other)
        return;
    Delete();
    m_text = other.m_text;
    if (const HeapKind* kind = heapKindOf(other.m_type))
        m_value.pointer = kind->duplicate(other.m_value.pointer);
    else if (liesInPlace(other.m_type))
        m_value = other.m_value;
    else
        g_error("Variant::Copy(): invalid m_Type!");
    m_type = other.m_type;
}

void Variant::SetType(Type type)
{
    Delete();
    if (const HeapKind* kind = heapKindOf(type))
        m_value.pointer = kind->make();
    m_type = type;
}

int Variant::GetInt() const
{
    switch (m_type) {
    case Type::Int: return m_value.integer;
    case Type::Float: return static_cast<int>(m_value.floats[0]);
    case Type::Bool: return m_value.boolean ? 1 : 0;
    default: return 0;
    }
}

float Variant::GetFloat() const
{
    return m_type == Type::Float ? m_value.floats[0] : static_cast<float>(GetInt());
}

bool Variant::GetBool() const
{
    return GetFloat() != 0;
}

Math::float2 Variant::GetFloat2() const
{
    const Math::float4 value = GetFloat4();
    return {value.x, value.y};
}

Math::float3 Variant::GetFloat3() const
{
    return GetFloat4().xyz();
}

Math::float4 Variant::GetFloat4() const
{
    if (!isVector(m_type))
        return {};
    return {m_value.floats[0], m_value.floats[1], m_value.floats[2], m_value.floats[3]};
}

const Math::matrix44& Variant::GetMatrix44() const
{
    return held<Math::matrix44>(Type::Matrix44);
}

const std::string& Variant::GetString() const
{
    return held<std::string>(Type::String);
}

const Blob& Variant::GetBlob() const
{
    return held<Blob>(Type::Blob);
}

const ObjectPointer& Variant::GetObject() const
{
    return held<ObjectPointer>(Type::Object);
}

const Array<int>& Variant::GetIntArray() const
{
    return held<Array<int>>(Type::IntArray);
}

std::vector<int> Variant::GetIntVector() const
{
    return {GetIntArray().begin(), GetIntArray().end()};
}

const Array<float>& Variant::GetFloatArray() const
{
    return held<Array<float>>(Type::FloatArray);
}

const Array<bool>& Variant::GetBoolArray() const
{
    return held<Array<bool>>(Type::BoolArray);
}

const Array<Math::float4>& Variant::GetFloat4Array() const
{
    return held<Array<Math::float4>>(Type::Float4Array);
}

const Array<String>& Variant::GetStringArray() const
{
    return held<Array<String>>(Type::StringArray);
}

const Array<Math::matrix44>& Variant::GetMatrix44Array() const
{
    return held<Array<Math::matrix44>>(Type::Matrix44Array);
}

const Array<Blob>& Variant::GetBlobArray() const
{
    return held<Array<Blob>>(Type::BlobArray);
}

void* Variant::GetVoidPtr() const
{
    return m_type == Type::VoidPtr ? m_value.pointer : nullptr;
}

} // namespace Util
