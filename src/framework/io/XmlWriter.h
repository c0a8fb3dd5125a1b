#pragma once

#include "framework/io/StreamWriter.h"

class TiXmlDocument;
class TiXmlElement;

namespace IO {

// Builds an XML document element by element. Nothing reaches the stream before Close.
class XmlWriter final : public StreamWriter {
    DECLARE_CLASS(XmlWriter)

    XmlWriter();
    ~XmlWriter() override;

    bool Open() override;
    void Close() override;

    // Adds a child to the current element and makes it the current one until EndNode.
    bool BeginNode(const Util::String& name);
    void EndNode();

    void SetString(const Util::String& name, const Util::String& value);
    void SetBool(const Util::String& name, bool value);
    void SetInt(const Util::String& name, int value);
    void SetLong(const Util::String& name, long value);
    void SetFloat(const Util::String& name, float value);
    void SetFloat2(const Util::String& name, const Math::float2& value);
    void SetFloat3(const Util::String& name, const Math::float3& value);
    void SetFloat4(const Util::String& name, const Math::float4& value);
    void SetMatrix44(const Util::String& name, const Math::matrix44& value);

    void WriteContent(const Util::String& text);
    void WriteComment(const Util::String& comment);

private:
    std::unique_ptr<TiXmlDocument> m_document;
    TiXmlElement* m_current = nullptr;
};

} // namespace IO
