#pragma once

#include "framework/io/StreamReader.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
class XMLNode;
} // namespace tinyxml2

namespace IO {

// Parses a whole XML document when it opens, and then walks it with a current element, at first the root.
// With no current element (closed, or moved above the root) it finds no children and no attributes.
class XmlReader final : public StreamReader {
    DECLARE_CLASS(XmlReader)

    XmlReader();
    ~XmlReader() override;

    // False for an empty or malformed document.
    bool Open() override;
    void Close() override;

    // Paths are element names joined by '/', with "." and ".."; a leading '/' starts at the document.
    const tinyxml2::XMLNode* FindNode(const Util::String& path) const;
    bool HasNode(const Util::String& path) const { return FindNode(path) != nullptr; }
    Util::String GetCurrentNodeName() const;
    Util::String GetCurrentNodePath() const;
    void SetToNode(const Util::String& path);
    // An empty name matches any element. After the last sibling, SetToNextChild returns to the parent and is false.
    bool SetToFirstChild(const Util::String& name = {});
    bool SetToNextChild(const Util::String& name = {});
    bool SetToParent();

    bool HasAttr(const char* name) const;
    Util::Array<Util::String> GetAttrs() const;

    // A missing attribute is reported and reads as the empty text.
    Util::String GetString(const char* name) const;
    bool GetBool(const char* name) const;
    int GetInt(const char* name) const;
    long GetLong(const char* name) const;
    float GetFloat(const char* name) const;
    Math::float2 GetFloat2(const char* name) const;
    Math::float3 GetFloat3(const char* name) const;
    Math::float4 GetFloat4(const char* name) const;
    Math::matrix44 GetMatrix44(const char* name) const;

    Util::String GetOptString(const char* name, const Util::String& fallback) const;
    bool GetOptBool(const char* name, bool fallback) const;
    int GetOptInt(const char* name, int fallback) const;
    float GetOptFloat(const char* name, float fallback) const;
    Math::float2 GetOptFloat2(const char* name, const Math::float2& fallback) const;
    Math::float3 GetOptFloat3(const char* name, const Math::float3& fallback) const;
    Math::float4 GetOptFloat4(const char* name, const Math::float4& fallback) const;
    Math::matrix44 GetOptMatrix44(const char* name, const Math::matrix44& fallback) const;

    bool HasContent() const;
    Util::String GetContent() const;

private:
    const tinyxml2::XMLElement* m_current = nullptr;
    std::unique_ptr<tinyxml2::XMLDocument> m_document;
};

} // namespace IO
