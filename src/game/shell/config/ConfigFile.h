#pragma once

#include <string>

namespace Core {
class RefCount;
}

// A configuration object as an XML file at a full path. A file that cannot be read or written changes nothing.
void saveConfigFile(const Core::RefCount& config, const std::string& path);
// Reads the file; when there is none, writes it from the object as it stands.
void loadOrCreateConfigFile(Core::RefCount& config, const std::string& path);
