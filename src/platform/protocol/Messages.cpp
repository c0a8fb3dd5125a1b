#include "platform/protocol/Messages.h"

#include "platform/protocol/Limits.h"
#include "platform/protocol/Wire.h"

namespace protocol {

namespace {

void checkSize(size_t size, size_t limit)
{
    if (size > limit)
        throw WireError("the message is larger than " + std::to_string(limit) + " bytes");
}

void checkValues(size_t values, size_t limit)
{
    if (values > limit)
        throw WireError("the message holds more than " + std::to_string(limit) + " values, maps and lists among them");
}

template <class Message>
std::string encodeWithin(const Message& message, size_t limit, size_t valueLimit = SIZE_MAX)
{
    WireWriter writer;
    writer(message);
    checkValues(writer.valueCount(), valueLimit);
    std::string bytes = writer.take();
    checkSize(bytes.size(), limit);
    return bytes;
}

// Whether the kind of request at `index` of the choice belongs to the relay's stream.
template <class... Kinds>
bool isStreamedKind(int64_t index, const std::variant<Kinds...>*)
{
    int64_t at = 0;
    bool isStreamed = false;
    static_cast<void>(((at++ == index && (isStreamed = Request{0, Kinds{}}.isStreamed(), true)) || ...));
    return isStreamed;
}

template <class Message>
Message decodeWithin(std::string_view bytes, size_t limit, size_t valueLimit = SIZE_MAX)
{
    checkSize(bytes.size(), limit);
    Message message;
    WireReader reader(bytes, valueLimit);
    reader(message);
    reader.expectEnd();
    return message;
}

} // namespace

std::string Request::path() const
{
    if (const auto* read = std::get_if<Read>(&body))
        return read->path;
    if (const auto* listen = std::get_if<Listen>(&body))
        return listen->read.path;
    if (const auto* update = std::get_if<Update>(&body))
        return update->base;
    if (const auto* swap = std::get_if<Swap>(&body))
        return swap->path;
    return {};
}

std::string encode(const Request& request)
{
    return encodeWithin(request, request.isStreamed() ? kMaxRelayRequestBytes : kMaxRequestBytes, kMaxValuesPerRequest);
}

std::string encode(const Reply& reply)
{
    return encodeWithin(reply, kMaxReplyBytes);
}

Request decodeRequest(std::string_view bytes)
{
    // A request of the relay's stream is held to its own bound before it is decoded: its kind follows its id.
    if (bytes.size() > kMaxRelayRequestBytes) {
        WireReader head(bytes);
        uint64_t id = 0;
        int64_t kind = -1;
        head(id, kind);
        if (isStreamedKind(kind, static_cast<const Request::Body*>(nullptr)))
            checkSize(bytes.size(), kMaxRelayRequestBytes);
    }
    return decodeWithin<Request>(bytes, kMaxRequestBytes, kMaxValuesPerRequest);
}

Reply decodeReply(std::string_view bytes)
{
    return decodeWithin<Reply>(bytes, kMaxReplyBytes);
}

} // namespace protocol
