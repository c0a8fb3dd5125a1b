// JSON texts, read by the framework's parser and by the one that the client and the tools share. A text that one of
// them reads whole says the same when it is written out and read again.

#include "Messages.h"
#include "framework/json/Json.h"
#include "platform/protocol/Json.h"

#include <stdexcept>
#include <string>

using jsontext::Json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    const Json parsed = Json::parse(text);
    if (parsed.is_complete()) {
        const std::string written = parsed.dump();
        const Json again = Json::parse(written);
        FUZZ_REQUIRE(again.is_complete() && again.dump() == written);
    }

    std::string written;
    try {
        written = protocol::toJson(protocol::fromJson(text));
    } catch (const std::runtime_error&) {
        return 0;
    }
    FUZZ_REQUIRE(protocol::toJson(protocol::fromJson(written)) == written);
    return 0;
}
