// What a peer sends the server: each message is read as a request, and a read request says the same again when it is
// written out; then the messages go, in order, to a service on a link of their own, as a socket would hand them in.

#include "Messages.h"
#include "platform/protocol/Messages.h"
#include "platform/protocol/Wire.h"
#include "service/Service.h"
#include "service/Session.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct SilentPeer final : service::Peer {
    void send(std::string) override {}
    void hangUp(const std::string&) override {}
};

// The database's folder goes when the program ends; the service itself lives on to the end, as its worker may.
struct ScratchFolder {
    std::string path = (std::filesystem::temp_directory_path() / "vexlo-fuzz-XXXXXX").string();

    ScratchFolder()
    {
        if (!mkdtemp(path.data()))
            std::abort();
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

service::Service& theService()
{
    static const ScratchFolder folder;
    static service::Service* instance = new service::Service({folder.path + "/database.sqlite"});
    return *instance;
}

// Bytes that decode once decode again to the very same request.
void checkRoundTrip(std::string_view bytes)
{
    std::string again;
    try {
        again = protocol::encode(protocol::decodeRequest(bytes));
    } catch (const protocol::WireError&) {
        return;
    }
    FUZZ_REQUIRE(protocol::encode(protocol::decodeRequest(again)) == again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string_view> messages = splitMessages(data, size);
    for (const std::string_view message : messages)
        checkRoundTrip(message);

    service::Service& service = theService();
    const auto peer = std::make_shared<SilentPeer>();
    const auto session = service.open(peer, "fuzz");
    for (const std::string_view message : messages)
        service.receive(session, message);
    service.close(*session);
    return 0;
}
