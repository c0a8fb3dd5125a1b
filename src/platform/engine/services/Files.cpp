/*
 * Resolves resource names to paths and does the file work of the engine. The search paths,
 * resource root and writable folder live in one process-wide Places, which the setters change and
 * fullPath consults. exists, read and size go through fullPath, so they accept resource names; the
 * methods that change the disk use their path exactly as given. Folders are stored with a closing
 * "/", so a path is built by plain appending.
 */
#include "platform/engine/services/Files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

// "res" becomes "res/" and "res/" stays as it is. An empty path stays empty, since "/" alone would
// name the root of the file system.
std::string asFolder(std::string_view path)
{
    return path.empty() || path.ends_with('/') ? std::string(path) : std::string(path) + '/';
}

bool isFile(const std::string& path)
{
    // With an error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

struct Places {
    // The link points at the running program: /opt/game/bin/app loses its last two parts and gives
    // "/opt/game/".
    std::string root = asFolder(fs::read_symlink("/proc/self/exe").parent_path().parent_path().string());
    std::string writable;
    std::vector<std::string> search{"res/"};
};

Places& places()
{
    // Not freed, so destructors of other statics can still use it while the process exits.
    static auto* instance = new Places;
    return *instance;
}

class TemporaryFolder {
public:
    // mkdtemp writes the real name over the X's inside path_ itself, so they must stay at the end
    // of the name.
    TemporaryFolder() : path_((fs::temp_directory_path() / "vexlo-XXXXXX").string()), owner_(getpid())
    {
        if (!mkdtemp(path_.data()))
            throw std::runtime_error("cannot create the temporary folder " + path_);
    }
    ~TemporaryFolder()
    {
        // A forked child carries a copy of this object; without the check its exit would delete
        // the folder the parent is still using.
        if (getpid() == owner_)
            Files::removeDirectory(path_);
    }

    const std::string& path() const { return path_; }

private:
    std::string path_;
    pid_t owner_;
};

} // namespace

const std::string& Files::resourceRoot()
{
    return places().root;
}

void Files::setResourceRoot(std::string_view folder)
{
    places().root = asFolder(folder);
}

const std::string& Files::writablePath()
{
    if (places().writable.empty()) {
        // Made only when a writable path is asked for while none is set. Being static, it is also
        // the folder that comes back if the path is later set to empty again.
        static const TemporaryFolder temporary;
        places().writable = asFolder(temporary.path());
    }
    return places().writable;
}

void Files::setWritablePath(std::string_view folder)
{
    // Made absolute at once, so a later change of the working directory does not move the profile.
    places().writable = folder.empty() ? std::string() : asFolder(fs::absolute(folder).string());
}

void Files::addSearchPath(std::string_view folder, bool front)
{
    auto& search = places().search;
    const std::string path = asFolder(folder);
    // A folder that is already listed moves instead of appearing twice: with "a/" and "b/", adding
    // "b" at the front gives "b/", "a/".
    std::erase(search, path);
    search.insert(front ? search.begin() : search.end(), path);
}

void Files::setSearchPaths(const std::vector<std::string>& folders)
{
    // Filled aside before it replaces the old list, because `folders` may be the very list that
    // searchPaths() returned.
    std::vector<std::string> search;
    for (const std::string& folder : folders)
        search.push_back(asFolder(folder));
    places().search = std::move(search);
}

const std::vector<std::string>& Files::searchPaths()
{
    return places().search;
}

std::string Files::fullPath(std::string_view name)
{
    const std::string file(name);
    if (file.starts_with('/'))
        return isFile(file) ? file : std::string();

    for (const std::string& folder : places().search) {
        // With the root "/opt/game/" and the search path "res/", "a.png" is tried as
        // "/opt/game/res/a.png"; after the loop "/opt/game/a.png" is the last chance.
        std::string path = (folder.starts_with('/') ? folder : resourceRoot() + folder) + file;
        if (isFile(path))
            return path;
    }
    return isFile(resourceRoot() + file) ? resourceRoot() + file : std::string();
}

std::optional<std::string> Files::read(std::string_view name)
{
    // A name that is not found gives an empty path, which fails to open and so ends in nullopt. An
    // empty file is different: it gives an empty string.
    std::ifstream file(fullPath(name), std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream content;
    content << file.rdbuf();
    return std::move(content).str();
}

long long Files::size(std::string_view name)
{
    std::error_code error;
    const auto bytes = fs::file_size(fullPath(name), error);
    return error ? -1 : static_cast<long long>(bytes);
}

bool Files::write(const std::string& path, std::string_view content)
{
    // The draft lies beside its target, so the rename stays within one file system and can replace
    // the old file in one step.
    const std::string draft = path + ".new";
    std::FILE* file = std::fopen(draft.c_str(), "wb");
    if (!file)
        return false;
    // fwrite answers 0 for zero bytes, hence the separate case for empty content. fflush hands the
    // buffer to the system and fsync waits for the disk; both must come before the rename, or a
    // crash could leave the new name with incomplete content.
    const bool stored = (content.empty() || std::fwrite(content.data(), content.size(), 1, file) == 1) &&
                        std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    // fclose stands first in the condition so that the file is closed even when storing failed.
    if (std::fclose(file) == 0 && stored && rename(draft, path))
        return true;
    remove(draft);
    return false;
}

bool Files::remove(const std::string& path)
{
    return unlink(path.c_str()) == 0;
}

bool Files::rename(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool Files::isDirectory(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

bool Files::createDirectory(const std::string& path)
{
    std::error_code error;
    fs::create_directories(path, error);
    // create_directories answers false for a folder that already exists, so the result is taken
    // from the disk instead.
    return isDirectory(path);
}

bool Files::removeDirectory(const std::string& path)
{
    std::error_code error;
    // A path that does not exist is no error here, so removing it answers true.
    fs::remove_all(path, error);
    return !error;
}

std::vector<std::string> Files::listRecursively(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened gives an iterator already at its end, and so an empty list.
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file())
            names.push_back(entry.path().lexically_relative(folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace engine
