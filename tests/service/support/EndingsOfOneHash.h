#pragma once

#include <string>
#include <string_view>
#include <vector>

// Endings that, each put after `prefix`, make texts that the standard library's hash of a text gives one value, so
// that a table keyed by such texts keeps them all in one bucket. An ending holds printable bytes other than the space
// and those `forbidden` where it goes, which leave 64 at least: first a pad that brings `prefix` to whole blocks of 8
// bytes, then 16 bytes.
std::vector<std::string> endingsOfOneHash(const std::string& prefix, size_t count, std::string_view forbidden = {});
