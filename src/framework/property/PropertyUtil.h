#pragma once

#include "framework/property/PropertyTypeBase.h"

namespace Propoerty {

// Writes and reads whole objects: the saved fields of the object's class, then those of each base class. In XML an
// object is one element named after its class; in binary it is the bare values. A null object is passed over.
class PropertyUtil {
public:
    static void WriteObjectToXML(const Core::RefCount* object, const std::shared_ptr<IO::XmlWriter>& writer);
    // False when neither the current element nor a child of it is named after the object's class.
    static bool ReadObjectFromXML(Core::RefCount* object, const std::shared_ptr<IO::XmlReader>& reader);
    static void WriteObjectToBin(const Core::RefCount* object, const std::shared_ptr<IO::BinaryWriter>& writer);
    // False when the stream ended before the object did.
    static bool ReadObjectFromBin(Core::RefCount* object, const std::shared_ptr<IO::BinaryReader>& reader);

    // The object as a whole XML document, and back. Reading is false for a malformed document too.
    static std::string WriteObjectToXMLText(const Core::RefCount* object);
    static bool ReadObjectFromXMLText(Core::RefCount* object, std::string_view document);

    // Null when no class of the object declares the name.
    static PropertyTypeBase* GetPropertyByName(const Core::RefCount* object, const Util::String& name);
};

} // namespace Propoerty
