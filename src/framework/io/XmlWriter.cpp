/*
 * Builds a TinyXML tree in memory and prints it when the writer closes. Open creates the document,
 * BeginNode and EndNode move the current element down and up, and attributes, text and comments go
 * to that element. The typed setters turn their value into text and pass it to SetString. Without
 * a current element these calls change nothing.
 */
#include "framework/io/XmlWriter.h"

#include "framework/io/ValueText.h"
#include "framework/io/XmlStreams.h"

using Util::String;

namespace IO {

DEFINE_CLASS(XmlWriter, "IO::XmlWriter", StreamWriter);

XmlWriter::XmlWriter() = default;

XmlWriter::~XmlWriter()
{
    // A writer destroyed while still open is saved here; after an earlier Close there is no
    // document left to save.
    Close();
}

bool XmlWriter::Open()
{
    if (!StreamWriter::Open())
        return false;
    m_document = std::make_unique<TiXmlDocument>();
    m_document->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    m_current = nullptr;
    return true;
}

void XmlWriter::Close()
{
    // Printing needs the stream, so it comes before the base class closes.
    if (m_document)
        SaveStream(*m_document, GetStream());
    m_document.reset();
    m_current = nullptr;
    StreamWriter::Close();
}

bool XmlWriter::BeginNode(const String& name)
{
    if (!m_document)
        return false;
    // The first element goes under the document itself. LinkEndChild takes ownership of the new
    // node.
    TiXmlNode& parent = m_current ? static_cast<TiXmlNode&>(*m_current) : *m_document;
    m_current = parent.LinkEndChild(new TiXmlElement(name.c_str()))->ToElement();
    return true;
}

void XmlWriter::EndNode()
{
    // The root's parent is the document, whose ToElement is null, so ending the root leaves no
    // current element.
    if (m_current)
        m_current = m_current->Parent()->ToElement();
}

void XmlWriter::SetString(const String& name, const String& value)
{
    if (m_current)
        m_current->SetAttribute(name.c_str(), value.c_str());
}

void XmlWriter::SetBool(const String& name, bool value)
{
    SetString(name, toText(value));
}

void XmlWriter::SetInt(const String& name, int value)
{
    SetString(name, toText(value));
}

void XmlWriter::SetLong(const String& name, long value)
{
    SetString(name, toText(value));
}

void XmlWriter::SetFloat(const String& name, float value)
{
    SetString(name, toText(value));
}

void XmlWriter::SetFloat2(const String& name, const Math::float2& value)
{
    SetString(name, toText(value));
}

void XmlWriter::SetFloat3(const String& name, const Math::float3& value)
{
    SetString(name, toText(value));
}

void XmlWriter::SetFloat4(const String& name, const Math::float4& value)
{
    SetString(name, toText(value));
}

void XmlWriter::SetMatrix44(const String& name, const Math::matrix44& value)
{
    SetString(name, toText(value));
}

void XmlWriter::WriteContent(const String& text)
{
    if (m_current)
        m_current->LinkEndChild(new TiXmlText(text.c_str()));
}

void XmlWriter::WriteComment(const String& comment)
{
    if (m_current)
        m_current->LinkEndChild(new TiXmlComment(comment.c_str()));
}

} // namespace IO
