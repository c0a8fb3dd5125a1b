/*
 * Turns requests and replies into wire bytes and back, and throws WireError when one passes its
 * limits. Encoding writes the whole message and then measures it; decoding measures the bytes
 * first and hands the value limit to the reader. Requests of the relay's stream have a byte limit
 * of their own in both directions. The decodeRequest that takes `passed` reads writes field by
 * field, so it must keep the field order of Update and Swap.
 */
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
    // Counts `at` through the kinds until it meets `index`, then asks a Request that holds a
    // default one of that kind. The `true` ends the fold even when the answer is no. Index 11
    // passes eleven kinds and builds a JoinRoom, which is streamed; -1 matches none and gives
    // false.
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
    // No value limit is given, so a reply is held to its bytes alone.
    return encodeWithin(reply, kMaxReplyBytes);
}

namespace {

// A request of the relay's stream is held to its own bound before it is decoded: its kind follows its id.
void checkStreamedSize(std::string_view bytes)
{
    // A message within this bound passes whatever its kind, so its head is not read.
    if (bytes.size() > kMaxRelayRequestBytes) {
        WireReader head(bytes);
        uint64_t id = 0;
        int64_t kind = -1;
        head(id, kind);
        if (isStreamedKind(kind, static_cast<const Request::Body*>(nullptr)))
            checkSize(bytes.size(), kMaxRelayRequestBytes);
    }
}

} // namespace

Request decodeRequest(std::string_view bytes)
{
    checkStreamedSize(bytes);
    return decodeWithin<Request>(bytes, kMaxRequestBytes, kMaxValuesPerRequest);
}

Request decodeRequest(std::string_view bytes, PassedBound& passed)
{
    // Set first, so that a result from an earlier call does not linger if decoding throws.
    passed = PassedBound::kNone;
    checkStreamedSize(bytes);
    // A write's values are counted as they are decoded, so that one past its bound costs no more than one at it.
    static const int64_t kUpdate = static_cast<int64_t>(Request::Body(std::in_place_type<Update>).index());
    // Derived from the variant, where Swap has index 9, so that it follows the list of kinds.
    static const int64_t kSwap = static_cast<int64_t>(Request::Body(std::in_place_type<Swap>).index());
    checkSize(bytes.size(), kMaxRequestBytes);
    WireReader reader(bytes, kMaxValuesPerRequest);
    Request request;
    int64_t kind = -1;
    reader(request.id, kind);
    if (kind == kUpdate) {
        Update& update = request.body.emplace<Update>();
        // The order is that of Update::fields; a field added there has to be read here too.
        reader(update.stamp, update.base);
        if (!reader.getWrite(update.values, kMaxValuesPerWrite, true))
            passed = PassedBound::kValuesPerWrite;
    } else if (kind == kSwap) {
        Swap& swap = request.body.emplace<Swap>();
        reader(swap.stamp, swap.path);
        // What it expects is looked at first, as it is once decoded; past it, its value is only checked.
        const bool isExpectedWithin = reader.getWrite(swap.expected, kMaxValuesPerSwap, false);
        const bool isValueWithin = reader.getWrite(swap.value, kMaxValuesPerWrite, false);
        // A swap that passes both bounds is reported for what it expects.
        if (!isExpectedWithin)
            passed = PassedBound::kValuesPerSwap;
        else if (!isValueWithin)
            passed = PassedBound::kValuesPerWrite;
    } else {
        // Starts again from the first byte with a new reader; the id and kind read above are
        // dropped.
        return decodeWithin<Request>(bytes, kMaxRequestBytes, kMaxValuesPerRequest);
    }
    reader.expectEnd();
    if (auto* update = std::get_if<Update>(&request.body); update && passed != PassedBound::kNone)
        update->values = {};
    // Both are emptied, even if one was within its bound and fully built; the stamp and path stay.
    if (auto* swap = std::get_if<Swap>(&request.body); swap && passed != PassedBound::kNone)
        swap->expected = swap->value = {};
    return request;
}

Reply decodeReply(std::string_view bytes)
{
    return decodeWithin<Reply>(bytes, kMaxReplyBytes);
}

} // namespace protocol
