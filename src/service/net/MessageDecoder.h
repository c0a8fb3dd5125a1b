#pragma once

#include "service/net/LinkTurns.h"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace service {

// The thread on which the large messages of all links are decoded and handed on. Decoding a request of a mebibyte, or
// of tens of thousands of values, takes milliseconds, and a network thread that did it in its turn would keep every
// other link that it serves waiting meanwhile; so the network threads read the frames of every link and handle the
// small messages, and hand the large ones here. They take this thread's turns by network, address and link as the
// network threads' own turns are taken, so the links of a network that sends nothing but large messages take one
// network's share of this one thread, and a player's large save waits for the message under way and little more.
class MessageDecoder {
public:
    MessageDecoder();
    // Ends the thread. The network threads wait for what their links handed over before they end.
    ~MessageDecoder() { stop(); }
    MessageDecoder(const MessageDecoder&) = delete;
    MessageDecoder& operator=(const MessageDecoder&) = delete;

    // A number for a link, which no other link of the server's network threads has: the places of all of them take
    // the turns here.
    uint64_t nameLink() { return ++_lastLink; }

    // From any thread: runs `work` in a turn of `place`'s, or at once, without one, where `isExcused` finds that the
    // link has been hung up on before its message came here. A link hands over one message at a time. The work is let
    // go once it has run, however it ended, or unrun if it could not be given a turn, so what it holds can hand the
    // message back to its link as it is destroyed.
    void post(LinkTurns::Place place, std::function<bool()> isExcused, std::function<void()> work);
    // From any thread: lets the link's message that waits for a turn go on at once, for a link that has been hung up
    // on, whose work then only has to find that out. `isExcused` answers for one that has not come here yet.
    void excuse(LinkTurns::Place place);
    void stop();

private:
    boost::asio::awaitable<void> runInTurn(LinkTurns::Place place, std::function<bool()> isExcused,
                                           std::function<void()> work);

    boost::asio::io_context _context{1};
    // A turn here decodes a large message, for milliseconds: each has a handler of its own, so that what is posted here
    // meanwhile waits for one of them, not for a run. A network newly waiting whose links ask for several at once, as
    // those of a crowd that starts together do, waits in the rotation, so that a newcomer does not wait behind each.
    LinkTurns _turns{_context.get_executor(), true, 1};
    std::atomic<uint64_t> _lastLink = 0;
    std::thread _thread;
};

} // namespace service
