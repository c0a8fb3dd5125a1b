/*
 * Carries fields of plain values, texts and pointers between an object and their text, binary and
 * XML forms. The loops run over elementCount() elements and go through GetValue and SetValue,
 * which catch null objects and indices outside the field, while Form supplies the conversions for
 * the C++ type. The binary loops add no names or counts, so type, order and array size must be the
 * same when writing and reading. XML is matched by element name, so what is absent keeps its
 * present value. Text fields put localised reading on top of this.
 */
#include "framework/property/PropertyTypeValue.h"

#include "framework/io/BinaryReader.h"
#include "framework/io/BinaryWriter.h"
#include "framework/io/ValueText.h"
#include "framework/io/XmlReader.h"
#include "framework/io/XmlWriter.h"
#include "framework/property/Localization.h"

using Util::String;
using Type = Util::Variant::Type;

namespace {

constexpr const char* kValueAttribute = "value";

// How a value of each type is parsed, read and written.
template <class T>
struct Form;

// The three members are bound at compile time. Form itself is only declared, so a value type
// without a specialisation below does not compile.
template <auto kParse, auto kRead, auto kWrite>
struct FormOf {
    static auto parse(const String& text) { return (text.*kParse)(); }
    static auto read(IO::BinaryReader& reader) { return (reader.*kRead)(); }
    static void write(IO::BinaryWriter& writer, const auto& value) { (writer.*kWrite)(value); }
};

using Reader = IO::BinaryReader;
using Writer = IO::BinaryWriter;
template <>
struct Form<bool> : FormOf<&String::AsBool, &Reader::ReadBool, &Writer::WriteBool> {
};
template <>
struct Form<int> : FormOf<&String::AsInt, &Reader::ReadInt, &Writer::WriteInt> {
};
template <>
struct Form<long> : FormOf<&String::AsLong, &Reader::ReadLong, &Writer::WriteLong> {
};
template <>
struct Form<float> : FormOf<&String::AsFloat, &Reader::ReadFloat, &Writer::WriteFloat> {
};
template <>
struct Form<Math::float2> : FormOf<&String::AsFloat2, &Reader::ReadFloat2, &Writer::WriteFloat2> {
};
template <>
struct Form<Math::float3> : FormOf<&String::AsFloat3, &Reader::ReadFloat3, &Writer::WriteFloat3> {
};
template <>
struct Form<Math::float4> : FormOf<&String::AsFloat4, &Reader::ReadFloat4, &Writer::WriteFloat4> {
};
// A text is already in its text form, so its parse step converts nothing.
template <>
struct Form<String> : FormOf<&String::view, &Reader::ReadString, &Writer::WriteString> {
};

} // namespace

template <class T, Type kType>
PropertyTypeValue<T, kType>::PropertyTypeValue(const String& name, unsigned long offset, int size)
    : PropertyTypeBase(name, offset, size)
{
    SetType(kType);
}

template <class T, Type kType>
bool PropertyTypeValue<T, kType>::isFixedArray() const
{
    // Any size other than kSingleValue makes an array, even 1, which changes the element's name in
    // XML. Float3 and Float4 stay single whatever size is set, so just their first element is
    // reached.
    return GetFixedArraySize() != kSingleValue && kType != Type::Float3 && kType != Type::Float4;
}

template <class T, Type kType>
String PropertyTypeValue<T, kType>::elementName(int index) const
{
    // For the name cost, a size of 3 gives cost0, cost1 and cost2, and a size of 1 gives cost0.
    // Without a size it is plain cost.
    return isFixedArray() ? String::StaticFormat("%s%d", GetName().c_str(), index) : GetName();
}

template <class T, Type kType>
T PropertyTypeValue<T, kType>::GetValue(const Core::RefCount* object, int index) const
{
    return object && index >= 0 && index < elementCount() ? field<T>(object, index) : T();
}

template <class T, Type kType>
bool PropertyTypeValue<T, kType>::SetValue(Core::RefCount* object, const T& value, int index) const
{
    // The upper bound is the size set on the property, not the real extent of the member. A size
    // larger than the member would let the write below land on its neighbours.
    if (!object || index < 0 || index >= elementCount())
        return false;
    field<T>(object, index) = value;
    return true;
}

template <class T, Type kType>
String PropertyTypeValue<T, kType>::GetValueWithString(const Core::RefCount* object) const
{
    return IO::toText(GetValue(object));
}

template <class T, Type kType>
void PropertyTypeValue<T, kType>::SetValueWithString(Core::RefCount* object, const String& text) const
{
    // Goes to index 0, so in an array the other elements keep their values.
    SetValue(object, Form<T>::parse(text));
}

template <class T, Type kType>
bool PropertyTypeValue<T, kType>::WriteBin(const Core::RefCount* object, const std::shared_ptr<Writer>& writer) const
{
    // A null object still writes elementCount() values, each a T(), so whatever follows in the
    // stream keeps its place.
    for (int i = 0; i < elementCount(); ++i)
        Form<T>::write(*writer, GetValue(object, i));
    return true;
}

template <class T, Type kType>
bool PropertyTypeValue<T, kType>::ReadBin(Core::RefCount* object, const std::shared_ptr<Reader>& reader) const
{
    for (int i = 0; i < elementCount(); ++i) {
        // The read comes before any look at the object, so a null object moves the stream on just
        // as far.
        const T value = Form<T>::read(*reader);
        // Checked before storing, so a failed read does not overwrite the field. Elements already
        // read stay: if the stream ends in the third of four, the first two are new and the last
        // two old.
        if (reader->HasFailed())
            return false;
        SetValue(object, value, i);
    }
    return true;
}

template <class T, Type kType>
bool PropertyTypeValue<T, kType>::WriteXML(const Core::RefCount* object,
                                           const std::shared_ptr<IO::XmlWriter>& writer) const
{
    for (int i = 0; i < elementCount(); ++i) {
        writer->BeginNode(elementName(i));
        writer->SetString(kValueAttribute, IO::toText(GetValue(object, i)));
        writer->EndNode();
    }
    return true;
}

template <class T, Type kType>
bool PropertyTypeValue<T, kType>::ReadXML(Core::RefCount* object, const std::shared_ptr<IO::XmlReader>& reader) const
{
    for (int i = 0; i < elementCount(); ++i) {
        // A missing element is no error. The step back to the parent must be skipped with it,
        // because the reader has not gone down.
        if (!reader->SetToFirstChild(elementName(i)))
            continue;
        if (reader->HasAttr(kValueAttribute))
            SetValue(object, Form<T>::parse(reader->GetString(kValueAttribute)), i);
        reader->SetToParent();
    }
    return true;
}

// The member templates are defined in this source file, so a combination of T and type links
// elsewhere only when it is listed here. int appears twice, for Int and Long, with the same binary
// form.
template class PropertyTypeValue<bool, Type::Bool>;
template class PropertyTypeValue<int, Type::Int>;
template class PropertyTypeValue<long, Type::Int64>;
template class PropertyTypeValue<int, Type::Long>;
template class PropertyTypeValue<float, Type::Float>;
template class PropertyTypeValue<Math::float2, Type::Float2>;
template class PropertyTypeValue<Math::float3, Type::Float3>;
template class PropertyTypeValue<Math::float4, Type::Float4>;
template class PropertyTypeValue<String, Type::String>;

bool PropertyTypeString::isLocalised() const
{
    constexpr std::string_view kMark = "_g";
    const int place = GetName().FindStringIndex(kMark);
    // For name_g the mark is found at 4, and 4 + 2 is the length 6, so it is localised. For
    // big_gold_g it is found at 3, and 5 is not 10, so it is not.
    return place != -1 && place + static_cast<int>(kMark.size()) == GetName().Length();
}

void PropertyTypeString::readLocalised(Core::RefCount* object, IO::XmlReader& reader) const
{
    if (!reader.SetToFirstChild(GetName()))
        return;
    std::string attribute = kValueAttribute;
    // The plain attribute wins over the one for the current language, so a single text saved by
    // WriteXML, which writes just the plain one, reads back in every language. With a tag of xx
    // the fallback is value_xx; when that is absent too, the field keeps its text.
    if (!reader.HasAttr(kValueAttribute))
        attribute += '_' + Property::currentLanguageTag();
    if (reader.HasAttr(attribute.c_str()))
        SetValue(object, reader.GetString(attribute.c_str()));
    reader.SetToParent();
}

bool PropertyTypeString::ReadXML(Core::RefCount* object, const std::shared_ptr<IO::XmlReader>& reader) const
{
    // A localised text is looked up under its bare name and stored at index 0, even if an array
    // size is set, and skips the picture paths below.
    if (isLocalised()) {
        readLocalised(object, *reader);
        return true;
    }
    // The qualified name calls the base version directly; a plain ReadXML here would call this
    // method again without end.
    PropertyTypeValue::ReadXML(object, reader);
    // elementCount() is 1 for a single text, so isFixedArray() is what keeps single texts out of
    // the path conversion. The loop covers elements the document left out as well.
    for (int i = 0; isFixedArray() && i < elementCount(); ++i) {
        const String text = GetValue(object, i);
        if (const String extension = text.GetFileExtension(); extension == "png" || extension == "jpg")
            SetValue(object, ConvertLocalPath(text), i);
    }
    return true;
}

PropertyTypePtr::PropertyTypePtr(const String& name, unsigned long offset, int size)
    : PropertyTypeBase(name, offset, size)
{
    SetType(Type::Object);
}

String PropertyTypePtr::GetValueWithString(const Core::RefCount* object) const
{
    const void* pointer = GetValue(object);
    return String::FromPtr(&pointer);
}
