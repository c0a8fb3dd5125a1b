/*
 * Hands out file streams and, on construction, makes an assign registry if none is current.
 */
#include "framework/io/IoServer.h"

#include "framework/io/AssignRegistry.h"
#include "framework/io/FileStream.h"

namespace IO {

DEFINE_CLASS(IoServer, "IO::IoServer", Core::RefCount);

IoServer::IoServer() : CurrentInstance(this)
{
    // Being static, this pointer keeps the registry alive after the server that made it is gone.
    static std::shared_ptr<AssignRegistry> lastingRegistry;
    if (!AssignRegistry::ms_pSingleton) {
        lastingRegistry = AssignRegistry::Create();
        lastingRegistry->Setup();
    }
}

std::shared_ptr<Stream> IoServer::CreateStream(const URI& uri) const
{
    auto stream = FileStream::Create();
    stream->SetURI(uri);
    return stream;
}

} // namespace IO
