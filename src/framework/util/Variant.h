#pragma once

#include "framework/math/Forward.h"
#include "framework/util/Array.h"
#include "framework/util/String.h"

#include <concepts>
#include <memory>
#include <type_traits>
#include <vector>

namespace Core {
class RefCount;
}

namespace Util {

class Blob;

// A tagged value: the arguments of scene messages and the data handed to screens. It is made implicitly from what it
// can hold (an enumeration becomes an int), and copies are deep. Sender and reader agree on the type: int, float and
// bool read as one another, and any other mismatch reads as zero or empty.
class Variant {
public:
    // The codes are shared with the property system. Int64 and Long describe properties only.
    enum class Type : int {
        Void = 0,
        Int = 1,
        Int64 = 2,
        Float = 3,
        Long = 4,
        Bool = 5,
        Float2 = 6,
        Float3 = 7,
        Float4 = 8,
        String = 9,
        Matrix44 = 10,
        Blob = 11,
        Object = 12,
        IntArray = 13,
        FloatArray = 14,
        BoolArray = 15,
        Float4Array = 16,
        StringArray = 17,
        Matrix44Array = 18,
        BlobArray = 19,
        VoidPtr = 22,
    };

    Variant() = default;
    Variant(int value);
    Variant(float value);
    // Constrained, so that no stray pointer becomes a bool.
    Variant(std::same_as<bool> auto value) : m_type(Type::Bool) { m_value.boolean = value; }
    template <class Enum>
    requires std::is_enum_v<Enum> Variant(Enum value) : Variant(static_cast<int>(value)) {}
    Variant(const Math::float2& value);
    Variant(const Math::float3& value);
    Variant(const Math::float4& value);
    Variant(const Math::matrix44& value);
    Variant(const char* text);
    Variant(const std::string& text);
    Variant(std::string_view text);
    Variant(const String& text);
    Variant(const Blob& value);
    Variant(std::shared_ptr<Core::RefCount> object);
    template <std::derived_from<Core::RefCount> T>
    Variant(const std::shared_ptr<T>& object) : Variant(std::shared_ptr<Core::RefCount>(object))
    {
    }
    Variant(const Array<int>& values);
    Variant(const Array<float>& values);
    Variant(const Array<bool>& values);
    Variant(const Array<Math::float4>& values);
    Variant(const Array<String>& values);
    Variant(const Array<Math::matrix44>& values);
    Variant(const Array<Blob>& values);
    Variant(const std::vector<int>& values);
    Variant(const std::vector<std::string>& values);
    // The pointer is not owned.
    explicit Variant(void* pointer);

    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    Variant& operator=(const std::string& text);
    Variant& operator=(const char* text);
    ~Variant();

    // Frees what is held and becomes void; the attached text stays.
    void Delete();
    void Copy(const Variant& other);

    Type GetType() const { return m_type; }
    // Becomes the zero or empty value of the type.
    void SetType(Type type);
    bool IsVoid() const { return m_type == Type::Void; }

    int GetInt() const;
    float GetFloat() const;
    bool GetBool() const;
    template <class Enum>
    Enum GetEnum() const
    {
        return static_cast<Enum>(GetInt());
    }
    Math::float2 GetFloat2() const;
    Math::float3 GetFloat3() const;
    Math::float4 GetFloat4() const;
    const Math::matrix44& GetMatrix44() const;
    const std::string& GetString() const;
    const Blob& GetBlob() const;
    const std::shared_ptr<Core::RefCount>& GetObject() const;
    template <class T>
    std::shared_ptr<T> GetObject() const
    {
        return std::dynamic_pointer_cast<T>(GetObject());
    }
    const Array<int>& GetIntArray() const;
    std::vector<int> GetIntVector() const;
    const Array<float>& GetFloatArray() const;
    const Array<bool>& GetBoolArray() const;
    const Array<Math::float4>& GetFloat4Array() const;
    const Array<String>& GetStringArray() const;
    const Array<Math::matrix44>& GetMatrix44Array() const;
    const Array<Blob>& GetBlobArray() const;
    void* GetVoidPtr() const;

    // A free text that travels with the value and that nothing here interprets. It is not the string value.
    const String& GetAttachedText() const { return m_text; }
    void SetAttachedText(const String& text) { m_text = text; }

private:
    union Slot {
        float floats[4];
        int integer;
        bool boolean;
        void* pointer;
    };

    template <class T>
    void hold(Type type, T value);
    template <class T>
    const T& held(Type type) const;

    Type m_type = Type::Void;
    String m_text;
    Slot m_value = {};
};

} // namespace Util
