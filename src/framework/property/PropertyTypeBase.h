#pragma once

#include "framework/core/RefCount.h"
#include "framework/util/Variant.h"

namespace IO {
class BinaryReader;
class BinaryWriter;
class Stream;
class XmlReader;
class XmlWriter;
} // namespace IO

// Describes one saved field of a class: its name, where it lies in an object and what it holds. A subclass turns the
// field into text, XML and binary, and back. Reading into a null object consumes the input and stores nothing.
class PropertyTypeBase {
public:
    static constexpr int kSingleValue = -1;

    PropertyTypeBase() = default;
    // The offset counts from the object's Core::RefCount base; the size is that of one element.
    PropertyTypeBase(const Util::String& name, unsigned long offset, int size);
    virtual ~PropertyTypeBase() = default;

    virtual const char* GetHelp() const { return m_help.c_str(); }
    virtual void SetHelp(const Util::String& help) { m_help = help; }

    virtual Util::String GetValueWithString(const Core::RefCount* object) const = 0;
    virtual void SetValueWithString(Core::RefCount* object, const Util::String& text) const = 0;

    // No field has a raw-stream form.
    virtual bool Write(const Core::RefCount*, IO::Stream&) const { return true; }
    virtual bool Read(Core::RefCount*, const IO::Stream&) const { return true; }
    virtual bool WriteBin(const Core::RefCount* object, const std::shared_ptr<IO::BinaryWriter>& writer) const = 0;
    virtual bool ReadBin(Core::RefCount* object, const std::shared_ptr<IO::BinaryReader>& reader) const = 0;
    // These work on children of the current element and leave the reader or writer where it stood.
    virtual bool WriteXML(const Core::RefCount* object, const std::shared_ptr<IO::XmlWriter>& writer) const = 0;
    virtual bool ReadXML(Core::RefCount* object, const std::shared_ptr<IO::XmlReader>& reader) const = 0;

    const Util::String& GetName() const { return m_name; }
    Util::Variant::Type GetType() const { return m_type; }
    unsigned long GetOffset() const { return m_offset; }
    unsigned GetSize() const { return m_size; }
    bool GetDynamicData() const { return m_dynamicData; }
    int GetFixedArraySize() const { return m_fixedArraySize; }
    void SetType(Util::Variant::Type type) { m_type = type; }
    void SetDynamicData(bool dynamicData) { m_dynamicData = dynamicData; }
    void SetFixedArraySize(int size) { m_fixedArraySize = size; }

protected:
    // The field inside an object, or one element of it.
    template <class T>
    T& field(Core::RefCount* object, int index = 0) const
    {
        return reinterpret_cast<T*>(reinterpret_cast<char*>(object) + m_offset)[index];
    }
    template <class T>
    const T& field(const Core::RefCount* object, int index = 0) const
    {
        return reinterpret_cast<const T*>(reinterpret_cast<const char*>(object) + m_offset)[index];
    }

private:
    Util::String m_name;
    Util::String m_help;
    unsigned long m_offset = 0;
    unsigned m_size = 0;
    Util::Variant::Type m_type = Util::Variant::Type::Void;
    bool m_dynamicData = false;
    int m_fixedArraySize = kSingleValue;
};
