/*
 * Plays clients of a server over WebSocket links for the tests. One background thread runs the
 * io_context and does all the socket work; callers hand it tasks and wait for them, while a read
 * that renews itself queues each link's messages under the mutex for the receiving methods to
 * take. A link is known by its index in `_links`, and it keeps its place there after it closes, so
 * numbers stay valid. The free functions build on this to sign up, fill records, search for rooms
 * and count replies, sending first and then taking the answers.
 */
#include "service/support/Attacker.h"

#include "platform/protocol/Errors.h"
#include "platform/protocol/Secrets.h"
#include "platform/protocol/WebSocketChannel.h"
#include "service/support/Deployment.h"
#include "service/support/WireLink.h"

#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <future>
#include <map>

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;
using namespace protocol;

// Held by unique_ptr, so that the reference a pending read captures stays valid when `_links`
// grows.
struct Attacker::Link {
    explicit Link(asio::io_context& context) : socket(context) {}

    WireLink socket;
    // Touched only on the context's thread, so it needs no lock.
    beast::flat_buffer buffer;
    // Guarded by the attacker's mutex.
    std::deque<std::string> received;
    // Turns false only when the pending read fails, so shortly after a close rather than at once.
    bool isOpen = true;
};

Attacker::Attacker(const std::string& url, std::string localAddress)
    : _server(cloud::ServerAddress::parse(url)), _localAddress(std::move(localAddress))
{
    _thread = std::thread([this] {
        // Without the guard, run() would return at once, as no link has given it work yet.
        const auto keepRunning = asio::make_work_guard(_context);
        _context.run();
    });
}

Attacker::~Attacker()
{
    // The sockets are closed on the thread that reads from them, so no handler is using one
    // meanwhile. The join comes last because handlers use the links, the mutex and this object
    // until the thread has ended.
    onThread([this] {
        for (const auto& link : _links) {
            boost::system::error_code error;
            link->socket.next_layer().close(error);
        }
    });
    _context.stop();
    _thread.join();
}

// Runs the task on the context's thread and returns once it is done, which is why the job can be
// captured by reference. What the task throws, such as a number out of range, is rethrown here by
// get(). A task must not call this itself: it would wait for the one thread it occupies. Nor may
// the caller hold the mutex, since handlers and open() lock it on that thread.
void Attacker::onThread(const std::function<void()>& task)
{
    std::packaged_task<void()> job(task);
    std::future<void> done = job.get_future();
    asio::post(_context, [&job] { job(); });
    done.get();
}

std::optional<size_t> Attacker::open()
{
    std::optional<size_t> number;
    onThread([&] {
        auto link = std::make_unique<Link>(_context);
        try {
            openWireLink(link->socket, _server, _localAddress);
        } catch (const boost::system::system_error&) {
            // The number stays empty, which tells the caller that no link was made.
            return;
        }
        const std::lock_guard lock(_mutex);
        number = _links.size();
        // The read starts with the mutex held. That cannot deadlock with the handler's own lock,
        // because Asio does not call a handler from within the call that starts the operation.
        read(*_links.emplace_back(std::move(link)));
    });
    return number;
}

// Keeps one read pending on the link, each handler starting the next, so messages queue in the
// order they came. An error ends the chain for good.
void Attacker::read(Link& link)
{
    link.socket.async_read(link.buffer, [this, &link](boost::system::error_code error, size_t) {
        const std::lock_guard lock(_mutex);
        if (error) {
            link.isOpen = false;
        } else {
            link.received.push_back(beast::buffers_to_string(link.buffer.data()));
            // A read appends to the buffer, so without this the next message would begin with this
            // one.
            link.buffer.clear();
        }
        _changed.notify_all();
        if (!error)
            read(link);
    });
}

void Attacker::send(size_t number, const Request& request)
{
    sendBytes(number, encode(request));
}

// A failed write is not reported; the caller learns of a broken link from its failing read.
void Attacker::sendBytes(size_t number, const std::string& bytes)
{
    onThread([&] {
        boost::system::error_code error;
        _links.at(number)->socket.write(asio::buffer(bytes), error);
    });
}

// Messages queued before the link closed are still handed out. Nothing is returned when the time
// runs out, or at once when the link is closed and its queue empty; a timeout of zero only polls.
std::optional<std::string> Attacker::receiveBytes(size_t number, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(_mutex);
    Link& link = *_links.at(number);
    _changed.wait_for(lock, timeout, [&] { return !link.received.empty() || !link.isOpen; });
    if (link.received.empty())
        return std::nullopt;
    std::string bytes = std::move(link.received.front());
    link.received.pop_front();
    return bytes;
}

std::optional<Reply> Attacker::receive(size_t number, std::chrono::milliseconds timeout)
{
    const std::optional<std::string> bytes = receiveBytes(number, timeout);
    if (!bytes)
        return std::nullopt;
    return decodeReply(*bytes);
}

// Discards replies of other kinds on the way, and each reply starts the timeout anew. The
// request's id is not compared, so callers must take answers in the order they expect them.
std::optional<Answer> Attacker::answer(size_t number, std::chrono::milliseconds timeout)
{
    while (const std::optional<Reply> reply = receive(number, timeout)) {
        if (const auto* answer = std::get_if<Answer>(&reply->body))
            return *answer;
    }
    return std::nullopt;
}

size_t Attacker::drop(size_t number)
{
    const std::lock_guard lock(_mutex);
    std::deque<std::string>& received = _links.at(number)->received;
    const size_t count = received.size();
    received.clear();
    return count;
}

// Returns the answer's error, 0 for success, or -1 if none came. An answer still due to an earlier
// request on the link would be taken for this one.
int Attacker::signIn(size_t number, const std::string& secret)
{
    send(number, {++_lastId, SignInWithDevice{secret}});
    const std::optional<Answer> answer = this->answer(number);
    return answer ? answer->error : -1;
}

// Closes the layer under the WebSocket, without its closing handshake. Use awaitClosed() to see
// the link marked closed.
void Attacker::close(size_t number)
{
    onThread([&] {
        boost::system::error_code error;
        _links.at(number)->socket.next_layer().close(error);
    });
}

bool Attacker::isOpen(size_t number)
{
    const std::lock_guard lock(_mutex);
    return _links.at(number)->isOpen;
}

size_t Attacker::openCount()
{
    const std::lock_guard lock(_mutex);
    return std::ranges::count_if(_links, [](const auto& link) { return link->isOpen; });
}

bool Attacker::awaitClosed(size_t number, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(_mutex);
    Link& link = *_links.at(number);
    return _changed.wait_for(lock, timeout, [&] { return !link.isOpen; });
}

// `link` is initialised from `attacker`, so `attacker` must be declared first. A link that cannot
// be opened throws, while a refused sign-in only fails the test.
SignedInLink::SignedInLink(const std::string& url, const std::string& address, const std::string& secret)
    : attacker(std::make_unique<Attacker>(url, address)), link(attacker->open().value())
{
    EXPECT_EQ(attacker->signIn(link, secret), 0);
}

void fillRecords(std::vector<RecordAccount>& accounts, int values, size_t valueBytes, int valuesPerWrite)
{
    std::vector<RecordToFill> records;
    for (RecordAccount& account : accounts)
        records.push_back({account.writer.get(), account.link, account.home});
    fillRecords(records, values, valueBytes, valuesPerWrite);
}

// Sends all the writes of up to four records before reading their answers. Values are rounded up
// to whole writes: 10 values at 4 a write start at 0, 4 and 8, numbered 1, 5 and 9, and leave v0
// to v11. `valuesPerWrite` must be positive, or the loops never end.
void fillRecords(const std::vector<RecordToFill>& records, int values, size_t valueBytes, int valuesPerWrite)
{
    constexpr size_t kFilledAtOnce = 4;
    const std::string padding(valueBytes, 'p');
    uint64_t id = 100;
    for (size_t first = 0; first < records.size(); first += kFilledAtOnce) {
        const size_t end = std::min(records.size(), first + kFilledAtOnce);
        for (size_t index = first; index < end; ++index)
            for (int value = 0; value < values; value += valuesPerWrite) {
                firebase::Variant written;
                for (int pad = value; pad < value + valuesPerWrite; ++pad)
                    written.mutable_map()["v" + std::to_string(pad)] = padding;
                records[index].writer->send(records[index].link,
                                            {++id, Update{{"fill", value + 1}, records[index].home, written}});
            }
        // Must run over the same bounds as the sending loop, to take exactly one answer for each
        // write.
        for (size_t index = first; index < end; ++index)
            for (int value = 0; value < values; value += valuesPerWrite) {
                const std::optional<Answer> answer = records[index].writer->answer(records[index].link);
                ASSERT_TRUE(answer && answer->error == 0) << (answer ? answer->message : "no answer");
            }
    }
}

// The first link signs up, and the others resume with the token it was given, so all share one
// account. At least one link is needed.
SignedUpLinks signUpOnLinks(Attacker& attacker, int links, const std::string& email, const std::string& password)
{
    SignedUpLinks account;
    for (int link = 0; link < links; ++link)
        account.links.push_back(attacker.open().value());
    attacker.send(account.links[0], {1, SignUp{email, password}});
    const std::optional<Answer> made = attacker.answer(account.links[0]);
    if (!made || made->error != 0)
        throw std::runtime_error("the attacker could not sign up");
    account.uid = made->value.map().at("uid").string_value();
    account.token = made->value.map().at("token").string_value();
    for (size_t link = 1; link < account.links.size(); ++link) {
        attacker.send(account.links[link], {1, Resume{account.token}});
        if (const auto resumed = attacker.answer(account.links[link]); !resumed || resumed->error != 0)
            throw std::runtime_error("the attacker could not resume");
    }
    return account;
}

// Spreads the players over the servers in turn, so five on two servers go to 0, 1, 0, 1, 0. Each
// has its own local address, which is valid for at most 256 players. A failed assertion returns
// early, leaving `searchers` partly filled.
void signInSearchers(Deployment& deployment, int count, size_t servers, HonestSearchers& searchers)
{
    for (int i = 0; i < count; ++i) {
        searchers.players.push_back(
            std::make_unique<Attacker>(deployment.url(i % servers), "127.4." + std::to_string(i) + ".1"));
        searchers.links.push_back(searchers.players.back()->open().value());
        const std::string secret = randomDigits(kSecretLength);
        ASSERT_EQ(searchers.players.back()->signIn(searchers.links.back(), secret), 0);
        searchers.honest.insert(deviceUserId(secret));
    }
}

// Tries to raise the counter by one from `present`, which carries the state between calls. With 5
// it swaps 5 for 6; if a conflict answers 8, `present` becomes 8 and the next call tries 9. Any
// other error, or no answer, leaves it as it was.
std::optional<Answer> stepCounter(Attacker& attacker, size_t link, const std::string& writer, int64_t swap,
                                  const std::string& path, firebase::Variant& present)
{
    const firebase::Variant next = present.int64_value() + 1;
    attacker.send(link, {static_cast<uint64_t>(swap), Swap{{writer, swap}, path, present, next}});
    std::optional<Answer> answer = attacker.answer(link, std::chrono::seconds(20));
    if (answer && answer->error == 0)
        present = next;
    else if (answer && answer->error == firebase::database::kErrorConflict)
        present = answer->value;
    return answer;
}

// Counts answers of any outcome, not only refusals. The time is checked between rounds, so the
// last round may run past it.
size_t failSignIns(std::vector<std::unique_ptr<Attacker>>& attackers, std::vector<size_t>& links,
                   std::chrono::steady_clock::duration time)
{
    const auto until = std::chrono::steady_clock::now() + time;
    size_t answered = 0;
    while (std::chrono::steady_clock::now() < until) {
        for (size_t i = 0; i < attackers.size(); ++i) {
            // If no new link can be opened the old number stays; its send then does nothing and
            // its answer comes back empty at once.
            if (!attackers[i]->isOpen(links[i]))
                links[i] = attackers[i]->open().value_or(links[i]);
            attackers[i]->send(links[i], {1, protocol::SignInWithPassword{"not an address", "password1"}});
        }
        for (size_t i = 0; i < attackers.size(); ++i)
            answered += attackers[i]->answer(links[i]).has_value();
    }
    return answered;
}

HonestSearches searchOneAfterAnother(std::vector<std::unique_ptr<Attacker>>& players, const std::vector<size_t>& links,
                                     const std::set<std::string>& honest, const RoomSettings& settings,
                                     const firebase::Variant& filter, const std::function<void()>& stopOthers)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (size_t i = 0; i < players.size(); ++i) {
        players[i]->send(links[i],
                         {0, JoinRoom{.mode = JoinMode::RandomOrCreate, .settings = settings, .filter = filter}});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    stopOthers();
    // The honest players in each room that an honest player came into, and whether anyone else came into it.
    HonestSearches searches;
    // Sets of uids, because the same player is reported both to those already in the room and in
    // the list a later player receives.
    std::map<std::string, std::set<std::string>> rooms;
    // Every link is read in turn until none has been sent anything for 100 ms.
    std::vector<std::string> roomOf(players.size());
    for (auto quietSince = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() < quietSince + std::chrono::milliseconds(100);) {
        bool isQuiet = true;
        for (size_t i = 0; i < players.size(); ++i) {
            // Kept across passes, so an actor reported later still counts toward the room this
            // player entered before.
            std::string& room = roomOf[i];
            const auto count = [&](const Actor& actor) {
                if (honest.contains(actor.uid))
                    rooms[room].insert(actor.uid);
                else
                    searches.caught.insert(room);
            };
            while (const std::optional<Reply> reply = players[i]->receive(links[i], std::chrono::milliseconds(0))) {
                isQuiet = false;
                if (const auto* entered = std::get_if<RoomEntered>(&reply->body)) {
                    // Must precede the counting, which reads `room` by reference.
                    room = entered->roomName;
                    std::ranges::for_each(entered->actors, count);
                } else if (const auto* actor = std::get_if<Actor>(&reply->body)) {
                    count(*actor);
                }
            }
        }
        if (!isQuiet)
            quietSince = std::chrono::steady_clock::now();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A room of three honest players and one other adds 3 to both counts; a lone honest player
    // adds nothing to `matched`, but 1 to `withOthers` if someone else came in.
    for (const auto& [name, inRoom] : rooms) {
        searches.matched += inRoom.size() >= 2 ? static_cast<int>(inRoom.size()) : 0;
        searches.withOthers += searches.caught.contains(name) ? static_cast<int>(inRoom.size()) : 0;
    }
    return searches;
}
