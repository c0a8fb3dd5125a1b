#pragma once

#include "platform/protocol/RelayMessages.h"
#include "platform/protocol/Variant.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

// What a client and the service say to each other. The order of the kinds in Request and Reply is part of the wire
// form: add new ones at the end.
namespace protocol {

// The three ways to sign in. Each is answered by a map of "uid", "email" and "token".
struct SignUp {
    std::string email;
    std::string password;
    static void fields(auto& m, auto& f) { f(m.email, m.password); }
};

struct SignInWithPassword {
    std::string email;
    std::string password;
    static void fields(auto& m, auto& f) { f(m.email, m.password); }
};

struct SignInWithDevice {
    std::string secret;
    static void fields(auto& m, auto& f) { f(m.secret); }
};

// Takes up an earlier sign-in on a new link.
struct Resume {
    std::string token;
    static void fields(auto& m, auto& f) { f(m.token); }
};

struct SignOut {
    std::string token;
    static void fields(auto& m, auto& f) { f(m.token); }
};

struct Read {
    std::string path;
    std::string orderedBy;
    // Only the last so many children; 0 means all.
    uint32_t limit = 0;
    static void fields(auto& m, auto& f) { f(m.path, m.orderedBy, m.limit); }
};

// Answered with the present value, and under the same id with every later one.
struct Listen {
    Read read;
    static void fields(auto& m, auto& f) { f(m.read); }
};

// Ends the Listen of the same id.
struct Unlisten {
    static void fields(auto&, auto&) {}
};

// Names a write, so that one sent again after a lost link is answered but not applied twice. A client has one write
// under way at a time, so the service need only remember the last.
struct WriteStamp {
    std::string client;
    int64_t serial = 0;
    static void fields(auto& m, auto& f) { f(m.client, m.serial); }
};

// Replaces the nodes that the keys of `values` name, relative to `base`: all of them or none.
struct Update {
    WriteStamp stamp;
    std::string base;
    firebase::Variant values;
    static void fields(auto& m, auto& f) { f(m.stamp, m.base, m.values); }
};

// Replaces a node if it still holds `expected`; otherwise fails with kErrorConflict and the present value.
struct Swap {
    WriteStamp stamp;
    std::string path;
    firebase::Variant expected;
    firebase::Variant value;
    static void fields(auto& m, auto& f) { f(m.stamp, m.path, m.expected, m.value); }
};

struct Request {
    using Body = std::variant<SignUp, SignInWithPassword, SignInWithDevice, Resume, SignOut, Read, Listen, Unlisten,
                              Update, Swap, RelayHello, JoinRoom, LeaveRoom, RoomSwitch, RoomEvent>;

    uint64_t id = 0;
    Body body;
    static void fields(auto& m, auto& f) { f(m.id, m.body); }

    template <class... Kinds>
    bool is() const
    {
        return (std::holds_alternative<Kinds>(body) || ...);
    }
    bool isSignIn() const { return is<SignUp, SignInWithPassword, SignInWithDevice>(); }
    bool isWrite() const { return is<Update, Swap>(); }
    // Whether it belongs to the relay's stream, and so gets no Answer.
    bool isStreamed() const { return is<JoinRoom, LeaveRoom, RoomSwitch, RoomEvent>(); }
    // The database path that is read or written (an update's base); empty for other requests.
    std::string path() const;
};

struct Answer {
    uint64_t id = 0;
    // 0, or an AuthError, a database::Error or a RelayError, as fits the request.
    int error = 0;
    std::string message;
    firebase::Variant value;
    static void fields(auto& m, auto& f) { f(m.id, m.error, m.message, m.value); }

    static Answer success(firebase::Variant value = {}) { return {0, 0, {}, std::move(value)}; }
    static Answer failure(int error, std::string message) { return {0, error, std::move(message), {}}; }
};

struct Reply {
    std::variant<Answer, RoomEntered, JoinRefused, RoomLeft, Actor, ActorLeft, RoomSwitch, RoomEvent> body;
    static void fields(auto& m, auto& f) { f(m.body); }
};

// All four throw WireError. Encoding does so for a message that the other end would refuse to take in.
std::string encode(const Request& request);
std::string encode(const Reply& reply);
Request decodeRequest(std::string_view bytes);
Reply decodeReply(std::string_view bytes);

// The bound of a write that a request's values were found to pass as it was decoded.
enum class PassedBound {
    kNone,
    // An update's or a swap's values, `kMaxValuesPerWrite`.
    kValuesPerWrite,
    // What a swap expects, `kMaxValuesPerSwap`.
    kValuesPerSwap,
};

// Decodes as `decodeRequest` does, but stops building the values of a write once they pass its bound, which it names
// in `passed`: the rest of the message is only checked to be whole, and the values that it holds are left empty.
Request decodeRequest(std::string_view bytes, PassedBound& passed);

} // namespace protocol
