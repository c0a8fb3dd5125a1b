#pragma once

#include <cstdarg>
#include <string>

// The wide counterparts of StringHelpers.h, and scanning of wide texts.

// The result is cut to 1023 characters.
std::wstring formatW(const wchar_t* format, ...);
std::wstring format_arg_listW(const wchar_t* format, va_list arguments);

// Only ASCII letters have a case here.
std::wstring makelowerW(std::wstring text);
std::wstring makeupperW(std::wstring text);
int strcmp_ignore_caseW(const wchar_t* left, const wchar_t* right);

std::wstring rightW(const wchar_t* text, int count);
void replaceW(std::wstring& text, const std::wstring& search, const std::wstring& replacement);
// Always terminates the buffer, whose size is in characters.
void safeStringCopy(wchar_t* buffer, const wchar_t* text, int size);

std::wstring& trimleftW(std::wstring& text);
std::wstring& trimrightW(std::wstring& text);
std::wstring trimW(std::wstring text);

// Each answers the next trimmed piece and moves the position on; it becomes -1 with the last piece.
std::wstring tokenizeW(const std::wstring& text, int& position);
std::wstring tokenizeW(const std::wstring& text, const std::wstring& delimiter, int& position);
std::wstring readlineW(const std::wstring& text, int& position);
// The first two pieces; false, with `second` untouched, when the text has no delimiter.
bool splitW(const std::wstring& text, const wchar_t* delimiter, std::wstring& first, std::wstring& second);
