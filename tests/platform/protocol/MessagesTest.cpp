#include "platform/protocol/Messages.h"
#include "platform/protocol/Json.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Wire.h"
#include "platform/relay/Object.h"

#include <gtest/gtest.h>

#include <random>

using namespace protocol;

namespace {

std::string mutated(std::string bytes, std::mt19937& random)
{
    for (unsigned changes = 1 + random() % 3; changes > 0; --changes)
        bytes[random() % bytes.size()] = static_cast<char>(random());
    return bytes;
}

TEST(Messages, DamagedBytesAreRefusedOrReadButNeverTrusted)
{
    const std::string sound =
        encode(Request{7, Swap{{"client", 7}, "/a/b", fromJson(R"({"x": [1, -2.5, true]})"), fromJson(R"("text")")}});
    EXPECT_EQ(encode(decodeRequest(sound)), sound);
    for (size_t size = 0; size < sound.size(); ++size)
        EXPECT_THROW(decodeRequest(sound.substr(0, size)), WireError);

    ExitGames::Common::Hashtable table;
    table.put(uint8_t{0}, 1.5f);
    table.put("inner", table);
    const std::string event = ExitGames::Common::Object(table).encode();

    std::mt19937 random(1);
    for (int round = 0; round < 5000; ++round) {
        EXPECT_NO_THROW(ExitGames::Common::Object::decode(mutated(event, random)));
        try {
            decodeRequest(mutated(sound, random));
        } catch (const WireError&) {
        }
    }
}

TEST(Messages, EndlessNestingDoesNotExhaustTheStack)
{
    std::string bytes = encode(Request{1, Update{}});
    bytes.pop_back();
    WireWriter listOfOne;
    listOfOne(firebase::Variant::kTypeVector, 1);
    for (const std::string level = listOfOne.take(); bytes.size() < 900'000;)
        bytes += level;
    EXPECT_THROW(decodeRequest(bytes), WireError);
}

// Empty maps take two bytes each, so that a request within its bytes could be a million of them to decode: a request
// is held to a number of values, each map and list among them, by both ends. Answers are not.
TEST(Messages, ARequestIsBoundedByItsValuesAsWellAsItsBytes)
{
    const auto emptyMaps = [](size_t count) {
        firebase::Variant list = firebase::Variant::EmptyVector();
        list.mutable_vector().resize(count, firebase::Variant::EmptyMap());
        // The map of the update and the list add two.
        return Request{1, Update{{"client", 1}, "/a", firebase::Variant::Map{{"x", list}}}};
    };
    const Request largest = emptyMaps(kMaxValuesPerRequest - 2);
    EXPECT_EQ(encode(decodeRequest(encode(largest))), encode(largest));

    const Request past = emptyMaps(kMaxValuesPerRequest - 1);
    EXPECT_THROW(encode(past), WireError);
    WireWriter unchecked;
    unchecked(past);
    const std::string bytes = unchecked.take();
    EXPECT_LT(bytes.size(), kMaxRequestBytes);
    EXPECT_THROW(decodeRequest(bytes), WireError);

    const Reply answer{Answer{1, 0, {}, std::get<Update>(past.body).values}};
    EXPECT_EQ(encode(decodeReply(encode(answer))), encode(answer));
}

// A write's values are counted as they are decoded, as the store counts them: each plain value, and each entry of an
// update that holds none. One at the bound is decoded whole; one past it is found so, the rest of it only checked, and
// a message that is broken or past a request's values past the write's bound is still no message.
TEST(Messages, AWritePastItsValuesIsFoundSoAsItIsDecoded)
{
    using firebase::Variant;
    const auto plain = [](size_t count, const Variant& each) {
        Variant values = Variant::EmptyMap();
        for (size_t index = 0; index < count; ++index)
            values.mutable_map()["v" + std::to_string(index)] = each;
        return values;
    };
    // A list of `count` numbers and a thousand removals.
    const auto nested = [](size_t count) {
        Variant list = Variant::EmptyVector();
        list.mutable_vector().resize(count, int64_t{1});
        list.mutable_vector().resize(count + 1'000);
        return Variant(Variant::Map{{"x", list}});
    };
    const Variant few = plain(3, int64_t{1});
    struct Case {
        const char* name;
        Request request;
        PassedBound passed;
    };
    const Case cases[] = {
        {"an update at the bound",
         {1, Update{{"c", 1}, "/a", plain(kMaxValuesPerWrite, int64_t{1})}},
         PassedBound::kNone},
        {"an update past it",
         {2, Update{{"c", 1}, "/a", plain(kMaxValuesPerWrite + 1, "t")}},
         PassedBound::kValuesPerWrite},
        {"removals, each an entry",
         {3, Update{{"c", 1}, "/a", plain(kMaxValuesPerWrite + 1, Variant())}},
         PassedBound::kValuesPerWrite},
        {"empty maps, each an entry",
         {4, Update{{"c", 1}, "/a", plain(kMaxValuesPerWrite, Variant::EmptyMap())}},
         PassedBound::kNone},
        {"values in a list at the bound, its removals not counted",
         {5, Update{{"c", 1}, "/a", nested(kMaxValuesPerWrite)}},
         PassedBound::kNone},
        {"values in a list past it",
         {6, Update{{"c", 1}, "/a", nested(kMaxValuesPerWrite + 1)}},
         PassedBound::kValuesPerWrite},
        {"a swap at both bounds",
         {7, Swap{{"c", 1}, "/a", plain(kMaxValuesPerSwap, 1.5), plain(kMaxValuesPerWrite, true)}},
         PassedBound::kNone},
        {"a swap that expects too much",
         {8, Swap{{"c", 1}, "/a", plain(kMaxValuesPerSwap + 1, 1.5), few}},
         PassedBound::kValuesPerSwap},
        {"a swap of too much",
         {9, Swap{{"c", 1}, "/a", few, nested(kMaxValuesPerWrite + 1)}},
         PassedBound::kValuesPerWrite},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string bytes = encode(test.request);
        PassedBound passed = PassedBound::kNone;
        const Request decoded = decodeRequest(bytes, passed);
        EXPECT_EQ(passed, test.passed);
        EXPECT_EQ(decoded.id, test.request.id);
        EXPECT_EQ(decoded.body.index(), test.request.body.index());
        if (test.passed == PassedBound::kNone)
            EXPECT_EQ(encode(decoded), bytes);
        else
            EXPECT_EQ(decoded.path(), "/a");
        // Whole decoding is as it was.
        EXPECT_EQ(encode(decodeRequest(bytes)), bytes);

        if (test.passed != PassedBound::kNone) {
            PassedBound ignored;
            EXPECT_THROW(decodeRequest(bytes.substr(0, bytes.size() - 1), ignored), WireError);
            EXPECT_THROW(decodeRequest(bytes + '\0', ignored), WireError);
        }
    }

    // A key given again replaces what it held, so that the store sees only its last value: a write that names one
    // key past the bound's times, or a list within it twice, is within it.
    const auto sameKey = [](size_t count, const Variant& each) {
        Variant values = Variant::EmptyMap();
        for (size_t index = 0; index < count; ++index) {
            const std::string digits = std::to_string(index);
            values.mutable_map()["k" + std::string(6 - digits.size(), '0') + digits] = each;
        }
        return values;
    };
    Variant list = Variant::EmptyVector();
    list.mutable_vector().resize(kMaxValuesPerWrite * 3 / 4, int64_t{1});
    const Request repeated[] = {
        {11, Update{{"c", 1}, "/a", sameKey(kMaxValuesPerWrite + 1, int64_t{1})}},
        {12, Update{{"c", 1}, "/a", sameKey(2, list)}},
        {13, Update{{"c", 1}, "/a", Variant(Variant::Map{{"x", sameKey(kMaxValuesPerWrite + 1, "t")}})}},
        {14, Swap{{"c", 1}, "/a", sameKey(kMaxValuesPerSwap + 1, 1.5), sameKey(kMaxValuesPerWrite + 1, true)}},
    };
    for (const Request& request : repeated) {
        SCOPED_TRACE(request.id);
        std::string bytes = encode(request);
        for (size_t at = bytes.find("k0"); at != std::string::npos; at = bytes.find("k0", at + 1))
            bytes.replace(at + 1, 6, "000000");
        PassedBound passed = PassedBound::kValuesPerWrite;
        const Request decoded = decodeRequest(bytes, passed);
        EXPECT_EQ(passed, PassedBound::kNone);
        EXPECT_TRUE(encode(decoded) == encode(decodeRequest(bytes)));
    }

    // Past the write's bound and then past the values of a request: no message, as before.
    Variant past = plain(kMaxValuesPerWrite + 1, int64_t{1});
    past.mutable_map()["z"] = Variant::EmptyVector();
    past.mutable_map()["z"].mutable_vector().resize(kMaxValuesPerRequest);
    WireWriter unchecked;
    unchecked(Request{10, Update{{"c", 1}, "/a", past}});
    PassedBound passed = PassedBound::kNone;
    EXPECT_THROW(decodeRequest(unchecked.take(), passed), WireError);
}

// A relay event may be 16 KiB, yet a request may be a mebibyte: an event of a mebibyte of targets, which takes four
// times as much once decoded, is refused by its size before any of it is, as its broken last byte shows.
TEST(Messages, ARelayEventPastItsBytesIsRefusedBeforeItIsDecoded)
{
    constexpr size_t kTargets = kMaxRequestBytes - 64;
    RoomEvent event;
    event.targets.assign(kTargets, 0);
    WireWriter unchecked;
    unchecked(Request{1, event});
    std::string bytes = unchecked.take();
    ASSERT_LE(bytes.size(), kMaxRequestBytes);
    bytes.pop_back();
    try {
        decodeRequest(bytes);
        ADD_FAILURE() << "decoded";
    } catch (const WireError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "the message is larger than " + std::to_string(kMaxRelayRequestBytes) + " bytes");
    }
}

} // namespace
