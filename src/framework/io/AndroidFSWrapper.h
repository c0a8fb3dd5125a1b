#pragma once

#include "framework/io/Stream.h"

#include <cstdio>

namespace ANDROID_OS {

// Removes a folder with everything in it, and answers 0 or the first failure. Links are removed, never followed.
int remove_directory(const char* path);

// The framework's file system, over stdio and POSIX. OpenFile and FileExists put a relative path under the write path;
// the other operations take paths as they stand.
class AndroidFSWrapper {
public:
    // Goes in front of a relative path with no separator added. The game leaves it empty.
    static inline Util::String ms_WritePath;

    // Null when the file does not open. The caller gives the handle back with CloseFile.
    static std::FILE* OpenFile(const Util::String& path, IO::Stream::ENUM_ACCESS_MODE mode,
                               IO::Stream::ENUM_ACCESS_PATTERN pattern = IO::Stream::Sequential);
    static void CloseFile(std::FILE* file);
    static int Read(std::FILE* file, void* buffer, int count);
    static void Write(std::FILE* file, const void* data, int count);
    static void Seek(std::FILE* file, int offset, IO::Stream::ENUM_SEEK_ORIGIN origin);
    static int Tell(std::FILE* file);
    static void Flush(std::FILE* file);
    static bool Eof(std::FILE* file);
    static int GetFileSize(std::FILE* file);

    static bool FileExists(const Util::String& path);
    static bool DirectoryExists(const Util::String& path);
    // Makes no parent folders.
    static bool CreateDirectory(const Util::String& path);
    static bool DeleteFile(const Util::String& path);
    static bool DeleteDirectory(const Util::String& path);
    // The folder ends with its separator. Never replaces an existing file.
    static bool RenameFile(const Util::String& folder, const Util::String& oldName, const Util::String& newName);
    static void SetReadOnly(const Util::String& path, bool readOnly);
    static bool IsReadOnly(const Util::String& path);

    // The bare names that match a shell pattern in any letter case. "." and ".." count as directories.
    static Util::Array<Util::String> ListFiles(const Util::String& folder, const Util::String& pattern);
    static Util::Array<Util::String> ListDirectories(const Util::String& folder, const Util::String& pattern);

    static Util::String GetHomeDirectory() { return ms_WritePath; }
    static Util::String GetUserDirectory() { return ms_WritePath; }
    static Util::String GetFullPath(const Util::String& path) { return ms_WritePath + path; }
};

} // namespace ANDROID_OS
