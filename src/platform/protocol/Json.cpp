/*
 * Converts database values to JSON text and back by way of an nlohmann document, with one
 * recursive walk over the tree for each direction.
 */
#include "platform/protocol/Json.h"

#include <nlohmann/json.hpp>

namespace protocol {

using firebase::Variant;
using nlohmann::json;

namespace {

json toDocument(const Variant& value)
{
    // Starts as null and stays so for a value with no scalar, elements or entries: an empty list
    // or map is written as null.
    json document;
    if (value.is_int64()) {
        document = value.int64_value();
    } else if (value.is_double()) {
        document = value.double_value();
    } else if (value.is_bool()) {
        document = value.bool_value();
    } else if (value.is_string()) {
        document = value.text();
    }
    for (const Variant& element : value.vector())
        document.push_back(toDocument(element));
    // JSON keys are texts, so an integer key 7 becomes "7" and is read back as text.
    for (const auto& [key, child] : value.map())
        document[key.AsString().text()] = toDocument(child);
    return document;
}

Variant toValue(const json& document)
{
    Variant value;
    // Must come before is_number(), which also holds for integers and would turn 1 into 1.0.
    if (document.is_number_integer()) {
        value = document.get<int64_t>();
    } else if (document.is_number()) {
        value = document.get<double>();
    } else if (document.is_boolean()) {
        value = document.get<bool>();
    } else if (document.is_string()) {
        value = document.get<std::string>();
    } else if (document.is_array()) {
        for (const json& element : document)
            value.mutable_vector().push_back(toValue(element));
    } else if (document.is_object()) {
        for (const auto& entry : document.items())
            value.mutable_map()[entry.key()] = toValue(entry.value());
    }
    return value;
}

} // namespace

std::string toJson(const Variant& value)
{
    // Bytes that are not UTF-8 become U+FFFD; the default handler would throw.
    return toDocument(value).dump(-1, ' ', false, json::error_handler_t::replace);
}

Variant fromJson(const std::string& text)
{
    // Without exceptions, a parse failure yields a discarded document.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded())
        throw std::runtime_error("not JSON: " + text);
    return toValue(document);
}

} // namespace protocol
