/*
 * Carries out file and folder operations with stdio handles and POSIX path calls. A handle from
 * OpenFile serves the read, write, seek and size functions until CloseFile ends it, while the path
 * functions each stand alone. Listing and recursive deletion share one helper that collects a
 * folder's names before anything is done with them. Failures come back as null, false, zero or a
 * non-zero code, and some are logged as well.
 */
#include "framework/io/AndroidFSWrapper.h"

#include "framework/core/Log.h"

#include <optional>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

using IO::Stream;
using Util::String;

namespace ANDROID_OS {
namespace {

constexpr int kFailure = -1;

// A leading slash marks an absolute path, which stays as it is. With the write path "/w/", "a.txt"
// becomes "/w/a.txt".
String underWritePath(const String& path)
{
    return path.view().starts_with('/') ? path : AndroidFSWrapper::GetFullPath(path);
}

// "w" empties an existing file and "a" adds to its end, and both create a missing one. "r+" needs
// a file that exists and keeps its content.
const char* fileModeOf(Stream::ENUM_ACCESS_MODE mode)
{
    switch (mode) {
    case Stream::WriteAccess: return "w";
    case Stream::AppendAccess: return "a";
    case Stream::ReadWriteAccess: return "r+";
    default: return "r";
    }
}

// stat follows links, so a link to a folder reports as a folder. A link whose target is gone gives
// nothing.
std::optional<struct stat> statusOf(const String& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? std::optional(status) : std::nullopt;
}

// Nothing when the folder does not open.
std::optional<Util::Array<String>> entriesOf(const char* folder)
{
    // The pointer closes the folder on every way out. The recursion in remove_directory therefore
    // holds no folder open while it descends.
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(folder), &closedir);
    if (!directory)
        return std::nullopt;
    Util::Array<String> names;
    while (const dirent* entry = readdir(directory.get()))
        names.Append(entry->d_name);
    return names;
}

// A folder that does not open gives an empty list. An entry without a status, such as a dangling
// link, appears among neither files nor directories.
Util::Array<String> list(const String& folder, const String& pattern, bool directories)
{
    Util::Array<String> names;
    for (const String& name : entriesOf(folder.c_str()).value_or(Util::Array<String>())) {
        // FNM_PERIOD is not set, so "*" also matches names that begin with a dot.
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
            continue;
        // The folder listing yields bare names, which stat would look up in the working directory.
        const auto status = statusOf(folder.str() + '/' + name.str());
        if (status && S_ISDIR(status->st_mode) == directories)
            names.Append(name);
    }
    return names;
}

// lstat looks at the link itself, so a link to a folder is not a real directory here.
bool isRealDirectory(const char* path)
{
    struct stat status {};
    return lstat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

// Works depth first, because rmdir accepts only an empty folder. The first failure ends the work,
// and what was removed up to then stays removed. A path that is a plain file or a link answers
// kFailure and is left alone.
int remove_directory(const char* path)
{
    const auto names = isRealDirectory(path) ? entriesOf(path) : std::nullopt;
    if (!names)
        return kFailure;
    for (const String& name : *names) {
        // Following "." would recurse without end, and ".." would climb out and delete the
        // parent's content.
        if (name == "." || name == "..")
            continue;
        const std::string child = std::string(path) + '/' + name.str();
        const int result = isRealDirectory(child.c_str()) ? remove_directory(child.c_str()) : unlink(child.c_str());
        if (result != 0)
            return result;
    }
    return rmdir(path);
}

std::FILE* AndroidFSWrapper::OpenFile(const String& path, Stream::ENUM_ACCESS_MODE mode, Stream::ENUM_ACCESS_PATTERN)
{
    const String fullPath = underWritePath(path);
    g_printf("AndroidFSWrapper::OpenFile %s\n", fullPath.c_str());
    return std::fopen(fullPath.c_str(), fileModeOf(mode));
}

void AndroidFSWrapper::CloseFile(std::FILE* file)
{
    std::fclose(file);
}

// A count below one, the end of the file and a read error all answer 0 and log the same message. A
// read that delivers only part of the count is not logged, so callers compare the result with what
// they asked for.
int AndroidFSWrapper::Read(std::FILE* file, void* buffer, int count)
{
    const int delivered = count > 0 ? static_cast<int>(std::fread(buffer, 1, count, file)) : 0;
    if (delivered == 0)
        g_error("FSWrapper: ReadFile() failed\n");
    return delivered;
}

// stdio buffers the data, so a full count means that it was accepted, not that it has reached the
// disk.
void AndroidFSWrapper::Write(std::FILE* file, const void* data, int count)
{
    if (count > 0 && static_cast<int>(std::fwrite(data, 1, count, file)) < count)
        g_error("FSWrapper: WriteFile() failed \n");
}

// An origin other than Current or End counts from the start of the file.
void AndroidFSWrapper::Seek(std::FILE* file, int offset, Stream::ENUM_SEEK_ORIGIN origin)
{
    std::fseek(file, offset, origin == Stream::Current ? SEEK_CUR : origin == Stream::End ? SEEK_END : SEEK_SET);
}

int AndroidFSWrapper::Tell(std::FILE* file)
{
    return static_cast<int>(std::ftell(file));
}

void AndroidFSWrapper::Flush(std::FILE* file)
{
    std::fflush(file);
}

// A file that cannot be read has ended too; otherwise reading "until the end" would never stop.
bool AndroidFSWrapper::Eof(std::FILE* file)
{
    return std::feof(file) || std::ferror(file);
}

// fstat sees only what has left the stdio buffer, hence the flush before it. The answer 0 stands
// for an empty file and for a failed status call alike.
int AndroidFSWrapper::GetFileSize(std::FILE* file)
{
    // What is still buffered counts too.
    std::fflush(file);
    struct stat status {};
    return fstat(fileno(file), &status) == 0 ? static_cast<int>(status.st_size) : 0;
}

// Existence is tested by opening for reading, so a file that may not be read counts as missing.
bool AndroidFSWrapper::FileExists(const String& path)
{
    std::FILE* file = std::fopen(underWritePath(path).c_str(), "r");
    if (!file)
        return false;
    CloseFile(file);
    return true;
}

bool AndroidFSWrapper::DirectoryExists(const String& path)
{
    const auto status = statusOf(path);
    return status && S_ISDIR(status->st_mode);
}

// mkdir takes the bits of the umask away from the mode: 022 would turn 0777 into 0755. The mask
// belongs to the whole process, so it is put back at once. A folder that already exists answers
// false.
bool AndroidFSWrapper::CreateDirectory(const String& path)
{
    const mode_t mask = umask(0);
    const bool made = mkdir(path.c_str(), ACCESSPERMS) == 0;
    umask(mask);
    return made;
}

bool AndroidFSWrapper::DeleteFile(const String& path)
{
    const int result = unlink(path.c_str());
    if (result != 0)
        g_error("AndroidFSWrapper::DeleteFile : Error %d %s\n", result, path.c_str());
    return result == 0;
}

bool AndroidFSWrapper::DeleteDirectory(const String& path)
{
    const int result = remove_directory(path.c_str());
    if (result != 0)
        g_error("AndroidFSWrapper::DeleteDirectory : Error %d %s\n", result, path.c_str());
    return result == 0;
}

// rename would silently replace an existing target, so that is ruled out first. The parts are
// joined as they stand: "save/" and "a" give "save/a".
bool AndroidFSWrapper::RenameFile(const String& folder, const String& oldName, const String& newName)
{
    const std::string newPath = folder + newName;
    return !FileExists(newPath) && std::rename((folder + oldName).c_str(), newPath.c_str()) == 0;
}

// Only the owner's write bit changes: 0644 becomes 0444 and returns to 0644. A path without a
// status is ignored.
void AndroidFSWrapper::SetReadOnly(const String& path, bool readOnly)
{
    if (const auto status = statusOf(path))
        chmod(path.c_str(), readOnly ? status->st_mode & ~S_IWUSR : status->st_mode | S_IWUSR);
}

// The group's write bit counts only if the file belongs to the process's effective group. Mode
// 0464 is then writable, but read-only for another group. A missing path answers false.
bool AndroidFSWrapper::IsReadOnly(const String& path)
{
    const auto status = statusOf(path);
    if (!status)
        return false;
    const bool groupMayWrite = (status->st_mode & S_IWGRP) && status->st_gid == getegid();
    return !(status->st_mode & S_IWUSR) && !groupMayWrite;
}

Util::Array<String> AndroidFSWrapper::ListFiles(const String& folder, const String& pattern)
{
    return list(folder, pattern, false);
}

Util::Array<String> AndroidFSWrapper::ListDirectories(const String& folder, const String& pattern)
{
    return list(folder, pattern, true);
}

} // namespace ANDROID_OS
