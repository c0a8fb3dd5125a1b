#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Finds and reads resources and keeps the writable folder. A relative name is tried under each search path in order,
// then under the resource root; an absolute one stands as it is. Folders are answered with a closing "/".
class Files {
public:
    // The folder that holds "res/": the parent of the program's own folder, unless set.
    static const std::string& resourceRoot();
    static void setResourceRoot(std::string_view folder);

    // The player's profile. Until one is set it is a temporary folder that goes with the process.
    static const std::string& writablePath();
    static void setWritablePath(std::string_view folder);

    // A relative search path lies under the resource root. At first there is only "res/".
    static void addSearchPath(std::string_view folder, bool front = false);
    static void setSearchPaths(const std::vector<std::string>& folders);
    static const std::vector<std::string>& searchPaths();

    // Empty when there is no such file.
    static std::string fullPath(std::string_view name);
    static bool exists(std::string_view name) { return !fullPath(name).empty(); }
    static std::optional<std::string> read(std::string_view name);
    // -1 when there is no such file.
    static long long size(std::string_view name);

    // The rest take full paths.
    // Replaces the file in one step and waits for the disk, so a crash leaves the old content or the new.
    static bool write(const std::string& path, std::string_view content);
    static bool remove(const std::string& path);
    static bool rename(const std::string& from, const std::string& to);
    static bool isDirectory(const std::string& path);
    // Creates the parents too; true if the folder is there afterwards.
    static bool createDirectory(const std::string& path);
    static bool removeDirectory(const std::string& path);
    // Every file below a folder, relative to it and sorted.
    static std::vector<std::string> listRecursively(const std::string& folder);
};

} // namespace engine
