#pragma once

#include "framework/property/PropertyTypeBase.h"

#include <functional>
#include <initializer_list>

// What the descriptors of a table's rows share, kept apart from their record types. In XML a row is an element named
// after the property; its attributes are the row's keys and its first child is the record, named after its class.
class PropertyTypeRows : public PropertyTypeBase {
public:
    // Rows cannot be set from a text.
    void SetValueWithString(Core::RefCount*, const Util::String&) const override {}

protected:
    using Object = std::shared_ptr<Core::RefCount>;
    using XmlReader = std::shared_ptr<IO::XmlReader>;
    using XmlWriter = std::shared_ptr<IO::XmlWriter>;
    using BinaryReader = std::shared_ptr<IO::BinaryReader>;
    using BinaryWriter = std::shared_ptr<IO::BinaryWriter>;

    struct Row {
        Util::String key;
        Util::String step;
        Object record;
    };

    PropertyTypeRows(const Util::String& name, unsigned long offset, int size, Util::Variant::Type type);

    // Hands over each row whose record is of a registered class. An unknown class is reported under the given prefix,
    // if there is one.
    void readXmlRows(const XmlReader& reader, const char* unknownClassReport,
                     const std::function<void(const Row&)>& store) const;
    // `keys` holds the key and then the step, as far as the form has them.
    void writeXmlRow(const XmlWriter& writer, std::initializer_list<Util::String> keys, const Object& record) const;

    // In binary a level of rows is a count and then, for each row, a label (its key or class name) and its content.
    // `readContent` answers whether it could read the row.
    static bool readBinRows(const BinaryReader& reader, const std::function<bool(const Util::String&)>& readContent);
    static bool readBinRecord(const BinaryReader& reader, const Object& record);
    static void writeBinCount(const BinaryWriter& writer, int count);
    // Without a record only the label is written.
    static void writeBinRow(const BinaryWriter& writer, const Util::String& label, const Object& record);

    // Empty for an unknown class.
    static Object createByName(const Util::String& className);
    static Util::String keyText(int key) { return std::to_string(key); }
    static const Util::String& keyText(const Util::String& key) { return key; }
};
