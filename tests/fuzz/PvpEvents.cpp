// What other players send through the relay: each message is read as a reply of the relay, and the content of an
// event as an object. Whatever reads says the same again when it is written out and read back.

#include "Messages.h"
#include "platform/protocol/Messages.h"
#include "platform/protocol/Wire.h"
#include "platform/relay/Object.h"

#include <string>

using ExitGames::Common::Object;

namespace {

void checkObject(std::string_view bytes)
{
    const std::optional<Object> object = Object::decode(bytes);
    if (!object)
        return;
    const std::string again = object->encode();
    const std::optional<Object> reread = Object::decode(again);
    FUZZ_REQUIRE(reread && reread->encode() == again);
    (void)object->toString();
}

void checkReply(std::string_view bytes)
{
    protocol::Reply reply;
    try {
        reply = protocol::decodeReply(bytes);
    } catch (const protocol::WireError&) {
        return;
    }
    if (const auto* event = std::get_if<protocol::RoomEvent>(&reply.body))
        checkObject(event->content);
    std::string again;
    try {
        again = protocol::encode(reply);
    } catch (const protocol::WireError&) {
        return;
    }
    FUZZ_REQUIRE(protocol::encode(protocol::decodeReply(again)) == again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkObject(bytes);
    checkReply(bytes);
    return 0;
}
