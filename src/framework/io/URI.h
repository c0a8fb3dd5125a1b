#pragma once

#include "framework/util/Map.h"
#include "framework/util/String.h"

namespace IO {

// Names a resource by its parts. Made from a text, it is always a "file" URI whose local path is that text with its
// assigns resolved; the other parts are there to be filled by hand.
class URI {
public:
    URI() = default;
    explicit URI(const Util::String& path) { Split(path); }

    bool Split(const Util::String& path);
    void Clear() { *this = URI(); }
    bool IsEmpty() const { return m_empty; }

    Util::String Build() const;
    // The local path, the fragment and the query.
    Util::String GetTail() const;
    Util::String GetHostAndLocalPath() const;
    void AppendLocalPath(const Util::String& part);
    // Only the well-formed "key=value" members of the query.
    Util::Map<Util::String, Util::String> ParseQuery() const;

    Util::String scheme;
    Util::String userInfo;
    Util::String host;
    Util::String port;
    Util::String localPath;
    Util::String fragment;
    Util::String query;

private:
    bool m_empty = true;
};

} // namespace IO
