/*
 * Saves and loads an array of ints or strings, with each element as text in both formats. Binary
 * data holds the count and then the strings; XML has a child node named after the property, with
 * the attributes value_0, value_1 and so on. Both readers add elements through SetValue, counting
 * up from 0, and neither clears the array first.
 */
#include "framework/property/PropertyTypeArray.h"

#include "framework/io/BinaryReader.h"
#include "framework/io/BinaryWriter.h"
#include "framework/io/ValueText.h"
#include "framework/io/XmlReader.h"
#include "framework/io/XmlWriter.h"

using Util::String;

namespace {

String attributeName(int index)
{
    return String::StaticFormat("value_%d", index);
}

template <class T>
T fromText(const String& text)
{
    if constexpr (std::is_same_v<T, int>)
        return text.AsInt();
    else
        return text;
}

} // namespace

template <class T>
PropertyTypeArray<T>::PropertyTypeArray(const String& name, unsigned long offset, int size)
    : PropertyTypeBase(name, offset, size)
{
    // The type recorded is that of the elements, not of the array.
    SetType(std::is_same_v<T, int> ? Util::Variant::Type::Int : Util::Variant::Type::String);
    SetDynamicData(true);
}

template <class T>
bool PropertyTypeArray<T>::SetValue(Core::RefCount* object, int index, const T& value) const
{
    // An index equal to the size is allowed and appends: with three elements, 0 to 3 are accepted
    // and 4 is refused.
    if (!object || index < 0 || index > field<Util::Array<T>>(object).Size())
        return false;
    field<Util::Array<T>>(object).Insert(index, value);
    return true;
}

template <class T>
bool PropertyTypeArray<T>::WriteBin(const Core::RefCount* object, const std::shared_ptr<IO::BinaryWriter>& writer) const
{
    if (!object)
        return false;
    const auto& values = field<Util::Array<T>>(object);
    writer->WriteInt(values.Size());
    for (const T& value : values)
        writer->WriteString(IO::toText(value));
    return true;
}

template <class T>
bool PropertyTypeArray<T>::ReadBin(Core::RefCount* object, const std::shared_ptr<IO::BinaryReader>& reader) const
{
    // A negative count skips the loop and makes the result false.
    const int count = reader->ReadInt();
    for (int i = 0; i < count; ++i) {
        const String text = reader->ReadString();
        // Tested before the element is stored, so a failed read adds nothing and a count larger
        // than the data ends the loop early.
        if (reader->HasFailed())
            break;
        SetValue(object, i, fromText<T>(text));
    }
    return count >= 0 && !reader->HasFailed();
}

template <class T>
bool PropertyTypeArray<T>::WriteXML(const Core::RefCount* object, const std::shared_ptr<IO::XmlWriter>& writer) const
{
    if (!object)
        return false;
    const auto& values = field<Util::Array<T>>(object);
    // An empty array still writes its node, without attributes.
    writer->BeginNode(GetName());
    for (int i = 0; i < values.Size(); ++i)
        writer->SetString(attributeName(i), IO::toText(values[i]));
    writer->EndNode();
    return true;
}

template <class T>
bool PropertyTypeArray<T>::ReadXML(Core::RefCount* object, const std::shared_ptr<IO::XmlReader>& reader) const
{
    // A missing node is no error: the array stays as it is, and the reader has no level to climb
    // back from.
    if (!reader->SetToFirstChild(GetName()))
        return true;
    // Ends at the first gap: with value_0, value_1 and value_3, two elements are read.
    for (int i = 0; reader->HasAttr(attributeName(i).c_str()); ++i)
        SetValue(object, i, fromText<T>(reader->GetString(attributeName(i).c_str())));
    reader->SetToParent();
    return true;
}

// The member definitions are visible only in this source file, so another element type needs its
// own line here to link.
template class PropertyTypeArray<int>;
template class PropertyTypeArray<String>;
