#include "service/net/MessageDecoder.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace service {

namespace asio = boost::asio;

MessageDecoder::MessageDecoder()
    : _thread([this] {
          const auto keepRunning = asio::make_work_guard(_context);
          _context.run();
      })
{
}

void MessageDecoder::post(LinkTurns::Place place, std::function<bool()> isExcused, std::function<void()> work)
{
    asio::co_spawn(_context, runInTurn(std::move(place), std::move(isExcused), std::move(work)), asio::detached);
}

asio::awaitable<void> MessageDecoder::runInTurn(LinkTurns::Place place, std::function<bool()> isExcused,
                                                std::function<void()> work)
{
    // The work answers for its own failures; whatever escapes it, or the taking of its turn, still gives the turn
    // back, and a partial `enter` is undone by `leave` as well.
    try {
        _turns.enter(place);
        // An excuse that came before the message found nothing waiting; the link is hung up on by then, which this
        // thread sees once it has run the excuse, so checking before waiting misses none.
        if (!isExcused())
            co_await _turns.take(place, asio::use_awaitable);
        work();
    } catch (...) {
    }
    _turns.leave(place);
}

void MessageDecoder::excuse(LinkTurns::Place place)
{
    asio::post(_context, [this, place = std::move(place)] { _turns.excuse(place); });
}

void MessageDecoder::stop()
{
    if (!_thread.joinable())
        return;
    asio::post(_context, [this] { _context.stop(); });
    _thread.join();
}

} // namespace service
