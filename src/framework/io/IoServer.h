#pragma once

#include "framework/core/CurrentInstance.h"
#include "framework/io/Stream.h"

namespace IO {

// Makes streams for URIs. It also sees to it that an assign registry exists, which then stays for good.
class IoServer final : public Core::RefCount, public Core::CurrentInstance<IoServer> {
    DECLARE_CLASS(IoServer)

    IoServer();

    // A closed file stream that carries the URI; its file name is still to be set.
    std::shared_ptr<Stream> CreateStream(const URI& uri) const;
};

} // namespace IO
