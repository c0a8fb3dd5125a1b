#pragma once

#include "framework/json/Json.h"

#include <optional>
#include <string_view>

namespace jsontext {

// Reads one JSON text by recursive descent, for Json::parse. The value being read where a failure occurs becomes the
// failure's description, and every array or object around it becomes null.
class JsonParser {
public:
    explicit JsonParser(std::string_view text) : m_text(text) {}

    // The depth is the number of arrays and objects around the value.
    Json parseValue(int depth);
    // Whether nothing has failed and only white space is left.
    bool hasReadEverything();
    const std::string& firstError() const { return m_firstError; }

private:
    bool failed() const { return !m_firstError.empty(); }
    std::string fail(const std::string& description);

    char peek() const { return m_position < m_text.size() ? m_text[m_position] : '\0'; }
    bool skip(std::string_view anyOf);
    bool skipDigits();
    void skipSpace();
    char nextToken();

    Json parseWord(const std::string& word, Json value);
    Json parseArray(int depth);
    Json parseObject(int depth);
    Json parseNumber();
    std::string parseString();
    std::string parseEscape();
    std::string parseUnicodeEscape();
    std::optional<unsigned> codeAt(std::size_t position) const;

    std::size_t m_position = 0;
    std::string_view m_text;
    std::string m_firstError;
};

} // namespace jsontext
