/*
 * Loads a whole XML document with tinyxml2 and walks it with a cursor, m_current, that points into
 * the tree m_document owns. Open parses the stream and puts the cursor on the root element, the
 * SetTo methods move it, and the getters read the element it stands on. Required getters go
 * through GetString, while the optional ones ask HasAttr first. After Close there is no cursor,
 * and child moves, attribute tests and content queries answer false or empty.
 */
#include "framework/io/XmlReader.h"

#include "framework/core/Log.h"
#include "framework/io/XmlStreams.h"
#include "framework/math/Matrix44.h"

using Util::String;

namespace IO {
namespace {

// tinyxml2 takes null for "any name".
const char* nameFilter(const String& name)
{
    return name.IsEmpty() ? nullptr : name.c_str();
}

} // namespace

DEFINE_CLASS(XmlReader, "IO::XmlReader", StreamReader);

XmlReader::XmlReader() = default;
XmlReader::~XmlReader() = default;

bool XmlReader::Open()
{
    if (!StreamReader::Open())
        return false;
    // The first argument has entities resolved; the second keeps white space inside text as it
    // stands.
    m_document = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    // A parse error and a document without a root element both end as a null cursor, and so as a
    // failed Open.
    m_current = LoadStream(*m_document, GetStream()) == tinyxml2::XML_SUCCESS ? m_document->RootElement() : nullptr;
    if (!m_current) {
        Close();
        return false;
    }
    // The tree is in memory now, so the stream can go. One that the caller had opened stays open,
    // and the reader itself still counts as open.
    closeStreamIfOpenedHere();
    return true;
}

void XmlReader::Close()
{
    // The cursor points into the document and must not outlive it.
    m_current = nullptr;
    m_document.reset();
    StreamReader::Close();
}

// Walks the path one component at a time, taking the first child element of each name. From
// "/level/item", the path "../light" goes up to level and then to its first light. A missing child
// gives null without a report.
const tinyxml2::XMLNode* XmlReader::FindNode(const String& path) const
{
    const Util::Array<String> components = path.Tokenize("/");
    if (components.IsEmpty())
        return nullptr;
    const tinyxml2::XMLNode* node = m_current;
    // An absolute path starts at the document, one step above the root, so its first component
    // must name the root element.
    if (path[0] == '/')
        node = m_document.get();
    for (const String& component : components) {
        if (!node)
            break;
        if (component == "..") {
            node = node->Parent();
            // The document is the root's parent but no element, so stepping up to it counts as
            // leaving the tree.
            if (!node || node->ToDocument()) {
                g_error("XmlStream::FindNode(%s): path points above root node!", path.c_str());
                return nullptr;
            }
        } else if (component != ".") {
            node = node->FirstChildElement(component.c_str());
        }
    }
    return node;
}

String XmlReader::GetCurrentNodeName() const
{
    return m_current ? m_current->Name() : "";
}

String XmlReader::GetCurrentNodePath() const
{
    std::string path;
    // Names are put in front while climbing: "/item", then "/level/item". The root's parent is the
    // document, whose ToElement gives null and ends the loop.
    for (const auto* element = m_current; element; element = element->Parent()->ToElement())
        path.insert(0, std::string("/") + element->Name());
    return path;
}

void XmlReader::SetToNode(const String& path)
{
    // A path that leads nowhere is reported, and the cursor stays where it was.
    if (const tinyxml2::XMLNode* node = FindNode(path))
        m_current = node->ToElement();
    else
        g_error("XmlReader::SetToNode(%s): node to found!", path.c_str());
}

bool XmlReader::SetToFirstChild(const String& name)
{
    const auto* child = m_current ? m_current->FirstChildElement(nameFilter(name)) : nullptr;
    // The cursor moves only on success, so a caller may try another name from the same element.
    if (child)
        m_current = child;
    return child != nullptr;
}

bool XmlReader::SetToNextChild(const String& name)
{
    const auto* sibling = m_current ? m_current->NextSiblingElement(nameFilter(name)) : nullptr;
    if (sibling)
        m_current = sibling;
    else
        SetToParent();
    return sibling != nullptr;
}

bool XmlReader::SetToParent()
{
    if (!m_current)
        return false;
    // From the root this leaves a null cursor, since the document is no element, yet still returns
    // true.
    m_current = m_current->Parent()->ToElement();
    return true;
}

bool XmlReader::HasAttr(const char* name) const
{
    return m_current && m_current->Attribute(name);
}

Util::Array<String> XmlReader::GetAttrs() const
{
    Util::Array<String> names;
    for (const auto* attribute = m_current ? m_current->FirstAttribute() : nullptr; attribute;
         attribute = attribute->Next())
        names.Append(attribute->Name());
    return names;
}

String XmlReader::GetString(const char* name) const
{
    // A missing attribute is an error here; callers that can do without it use the GetOpt methods.
    const char* text = m_current ? m_current->Attribute(name) : nullptr;
    if (!text)
        g_error("XmlReader: attribute '%s' doesn't exist on node '%s'!", name, GetCurrentNodeName().c_str());
    return text;
}

bool XmlReader::GetBool(const char* name) const
{
    // Like the other typed getters, it leaves the lookup and the report of a missing attribute to
    // GetString and only converts the text.
    return GetString(name).AsBool();
}

int XmlReader::GetInt(const char* name) const
{
    return GetString(name).AsInt();
}

long XmlReader::GetLong(const char* name) const
{
    return GetString(name).AsLong();
}

float XmlReader::GetFloat(const char* name) const
{
    return GetString(name).AsFloat();
}

Math::float2 XmlReader::GetFloat2(const char* name) const
{
    return GetString(name).AsFloat2();
}

Math::float3 XmlReader::GetFloat3(const char* name) const
{
    return GetString(name).AsFloat3();
}

Math::float4 XmlReader::GetFloat4(const char* name) const
{
    return GetString(name).AsFloat4();
}

Math::matrix44 XmlReader::GetMatrix44(const char* name) const
{
    return GetString(name).AsMatrix44();
}

String XmlReader::GetOptString(const char* name, const String& fallback) const
{
    // Testing first keeps an absent attribute from being reported. The fallback stands in for
    // absence only: an attribute that is present but empty is still read.
    return HasAttr(name) ? GetString(name) : fallback;
}

bool XmlReader::GetOptBool(const char* name, bool fallback) const
{
    return HasAttr(name) ? GetBool(name) : fallback;
}

int XmlReader::GetOptInt(const char* name, int fallback) const
{
    return HasAttr(name) ? GetInt(name) : fallback;
}

float XmlReader::GetOptFloat(const char* name, float fallback) const
{
    return HasAttr(name) ? GetFloat(name) : fallback;
}

Math::float2 XmlReader::GetOptFloat2(const char* name, const Math::float2& fallback) const
{
    return HasAttr(name) ? GetFloat2(name) : fallback;
}

Math::float3 XmlReader::GetOptFloat3(const char* name, const Math::float3& fallback) const
{
    return HasAttr(name) ? GetFloat3(name) : fallback;
}

Math::float4 XmlReader::GetOptFloat4(const char* name, const Math::float4& fallback) const
{
    return HasAttr(name) ? GetFloat4(name) : fallback;
}

Math::matrix44 XmlReader::GetOptMatrix44(const char* name, const Math::matrix44& fallback) const
{
    return HasAttr(name) ? GetMatrix44(name) : fallback;
}

bool XmlReader::HasContent() const
{
    // Only the first child is looked at, so text that follows a child element or a comment does
    // not count.
    return m_current && m_current->FirstChild() && m_current->FirstChild()->ToText();
}

String XmlReader::GetContent() const
{
    return HasContent() ? m_current->FirstChild()->Value() : "";
}

} // namespace IO
