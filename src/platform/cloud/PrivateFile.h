#pragma once

#include <optional>
#include <string>

// Small files that hold a secret, and that only their owner may read.
namespace cloud {

// Empty when the file is missing or cannot be read.
std::optional<std::string> readPrivateFile(const std::string& path);

// Writes with mode 0600, so that a crash leaves either the old content or the new.
bool writePrivateFile(const std::string& path, const std::string& content);

} // namespace cloud
