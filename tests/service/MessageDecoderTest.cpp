#include "service/net/MessageDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using service::LinkTurns;
using service::MessageDecoder;

namespace {

// The names of the works that have run on the decoder's thread, in their order.
class Log {
public:
    std::function<void()> noter(std::string name)
    {
        return [this, name] {
            const std::lock_guard lock(_mutex);
            _names.push_back(name);
        };
    }

    std::vector<std::string> awaitNames(size_t count)
    {
        for (const auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(1ms)) {
            const std::lock_guard lock(_mutex);
            if (_names.size() >= count)
                return _names;
        }
        const std::lock_guard lock(_mutex);
        return _names;
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _names;
};

} // namespace

// A link hung up on while its large message was on its way here was excused before it had anything waiting; its
// message then waits for nobody's turn, so that the link can end at once, however many others wait to be decoded.
TEST(MessageDecoder, TheMessageOfALinkHungUpOnBeforeItCameWaitsForNoTurn)
{
    MessageDecoder decoder;
    const auto placeOf = [&decoder](const std::string& network) {
        return LinkTurns::Place{network, network + ".1", decoder.nameLink()};
    };
    const auto isStillOn = [] { return false; };
    const auto isHungUp = [] { return true; };
    Log log;

    // One message holds the thread while the others come.
    std::promise<void> holding;
    std::promise<void> release;
    decoder.post(placeOf("10.0.1"), isStillOn, [&holding, released = release.get_future().share()] {
        holding.set_value();
        released.wait();
    });
    holding.get_future().wait();
    decoder.post(placeOf("10.0.2"), isStillOn, log.noter("waiting"));
    const LinkTurns::Place hungUp = placeOf("10.0.3");
    decoder.excuse(hungUp);
    decoder.post(hungUp, isHungUp, log.noter("hung up on"));
    release.set_value();

    EXPECT_EQ(log.awaitNames(2), (std::vector<std::string>{"hung up on", "waiting"}));
}

// The many large messages of one network wait here as a newcomer's comes, handed over while the first of them is
// decoded. Each turn has a handler of its own, so that the newcomer's message takes its place among the turns within a
// turn or two, and is decoded then, not after a run of that network's.
TEST(MessageDecoder, ANewcomersMessageGoesAheadOfManyOfOneNetwork)
{
    constexpr int kMany = 40;
    MessageDecoder decoder;
    const auto isStillOn = [] { return false; };
    Log log;

    std::promise<void> holding;
    std::promise<void> release;
    decoder.post({"10.0.1", "10.0.1.1", decoder.nameLink()}, isStillOn,
                 [&holding, released = release.get_future().share()] {
                     holding.set_value();
                     released.wait();
                 });
    holding.get_future().wait();
    // The newcomer's message comes from another thread, as a network thread hands it over, while the first is decoded.
    std::thread newcomer;
    for (int message = 0; message < kMany; ++message) {
        std::function<void()> note = log.noter("many");
        if (message == 0)
            note = [&decoder, &log, &newcomer, isStillOn, note] {
                note();
                newcomer = std::thread([&decoder, &log, isStillOn] {
                    decoder.post({"10.0.2", "10.0.2.1", decoder.nameLink()}, isStillOn, log.noter("newcomer"));
                });
                newcomer.join();
            };
        decoder.post({"10.0.1", "10.0.1." + std::to_string(2 + message % 4), decoder.nameLink()}, isStillOn,
                     std::move(note));
    }
    release.set_value();

    const std::vector<std::string> names = log.awaitNames(kMany + 1);
    ASSERT_EQ(names.size(), kMany + 1u);
    const auto newcomerAt = std::ranges::find(names, "newcomer");
    ASSERT_NE(newcomerAt, names.end());
    EXPECT_LE(newcomerAt - names.begin(), 3);
}
