#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <unordered_map>

// The hash of a table's checksum text.
std::uint32_t hashString(const std::string& text);

// The second base of every table's list. It knows the file that the list came from, reports fatal data errors under
// that name, and collects the checksum text of the records while they are installed.
class DataListBase {
public:
    void SetFileName(const std::string& path) { _fileName = path; }
    const std::string& GetFileName() const { return _fileName; }

    // Runs once all tables are loaded. A table whose checksum differs from the built-in one is used all the same, so
    // this answers true; the outcome is kept for IsAsBuilt.
    virtual bool Check();
    bool IsAsBuilt() const { return _isAsBuilt; }
    std::string GetChecksumText() const { return _checksumStream.str(); }

    // Shows the message with the file's name and stops the application.
    void AssertData(const std::string& message) const;

    // Takes over the checksums that the build computed for the shipped files.
    static void SetChecksums();

protected:
    ~DataListBase() = default;

    std::ostringstream _checksumStream;

private:
    std::string _fileName;
    bool _isAsBuilt = false;

    static std::unordered_map<std::string, std::int32_t> _presetChecksums;
};
