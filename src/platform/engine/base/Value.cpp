/*
 * Reads a variant as whatever type the caller asks for. Numbers go through asDouble(), which
 * asInt() narrows and asBool() falls back on for anything but text. Vectors and maps are held by
 * shared pointers to const, so copies of a Value share one container.
 */
#include "platform/engine/base/Value.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

Value::Value(ValueVector value) : data_(std::make_shared<const ValueVector>(std::move(value))) {}

Value::Value(ValueMap value) : data_(std::make_shared<const ValueMap>(std::move(value))) {}

bool Value::asBool() const
{
    // Text is judged by its spelling, not its number: "0.0" is true, though asDouble() makes it 0.
    if (const auto* text = std::get_if<std::string>(&data_))
        return !text->empty() && *text != "0" && *text != "false";
    return asDouble() != 0.0;
}

int Value::asInt() const
{
    const double number = asDouble();
    // Casting NaN or a double outside int's range is undefined, hence the test and the clamp;
    // "1e12" gives INT_MAX.
    return std::isnan(number) ? 0 : static_cast<int>(std::clamp<double>(number, INT_MIN, INT_MAX));
}

double Value::asDouble() const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(data_) ? 1.0 : 0.0;
    case Type::Int: return std::get<int>(data_);
    case Type::Float: return std::get<double>(data_);
    // Reads the leading number only: "12px" gives 12, "px" gives 0.
    case Type::String: return std::strtod(std::get<std::string>(data_).c_str(), nullptr);
    default: return 0.0;
    }
}

std::string Value::asString() const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(data_) ? "true" : "false";
    case Type::Int: return std::to_string(std::get<int>(data_));
    case Type::Float: {
        char text[32];
        // Nine significant digits: 0.5 gives "0.5", 1e9 gives "1e+09".
        std::snprintf(text, sizeof text, "%.9g", std::get<double>(data_));
        return text;
    }
    case Type::String: return std::get<std::string>(data_);
    default: return {};
    }
}

const ValueVector& Value::asVector() const
{
    // Static, because the caller gets a reference that must outlive the call.
    static const ValueVector kEmpty;
    const auto* vector = std::get_if<std::shared_ptr<const ValueVector>>(&data_);
    return vector ? **vector : kEmpty;
}

const ValueMap& Value::asMap() const
{
    static const ValueMap kEmpty;
    const auto* map = std::get_if<std::shared_ptr<const ValueMap>>(&data_);
    return map ? **map : kEmpty;
}

const Value& valueOf(const ValueMap& map, std::string_view key)
{
    static const Value kNull;
    const auto found = map.find(key);
    return found == map.end() ? kNull : found->second;
}

} // namespace engine
