/*
 * Reads small files whole and replaces them whole. New content goes to a draft beside the target,
 * is forced to disk and then renamed over it, so readers never meet a half-written file.
 */
#include "platform/cloud/PrivateFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace cloud {

namespace {

// Makes a rename in the folder last through a power cut.
void syncFolder(const std::filesystem::path& folder)
{
    const int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        fsync(handle);
        close(handle);
    }
}

} // namespace

std::optional<std::string> readPrivateFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream content;
    // An empty file yields an empty string, not a missing value.
    content << file.rdbuf();
    return content.str();
}

bool writePrivateFile(const std::string& path, const std::string& content)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    // A failure here needs no check, since creating the draft then fails too.
    std::filesystem::create_directories(folder, ignored);

    std::string draft = path + ".XXXXXX";
    // Fills in the X's in place and creates the file for its owner only. Being in the same folder
    // keeps the rename within one file system.
    const int file = mkostemp(draft.data(), O_CLOEXEC);
    if (file < 0)
        return false;
    // Synced before the rename, or a crash could leave the final name on incomplete data. A short
    // write counts as a failure.
    const bool isWritten =
        write(file, content.data(), content.size()) == static_cast<ssize_t>(content.size()) && fsync(file) == 0;
    close(file);
    if (!isWritten || std::rename(draft.c_str(), path.c_str()) != 0) {
        std::remove(draft.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

} // namespace cloud
