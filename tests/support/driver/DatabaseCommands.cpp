// The commands that look at the stored data, arrange it, and trouble the way to it.

#include "apps/launcher/Launcher.h"
#include "platform/cloud/Connection.h"
#include "support/driver/Command.h"
#include "support/driver/Driver.h"

#include <regex>

namespace drive {
namespace {

using Verdict = cloud::Connection::Verdict;

// Waits until the JSON at the path is as wanted.
void expectStored(Driver& driver, const std::string& path, const std::function<bool(const std::string&)>& isWanted)
{
    std::string stored;
    // Each look overwrites the same text, so the failure below reports what the last look found.
    const auto holds = [&] { return isWanted(stored = driver.launcher().backend().readJson(path)); };
    // Before the start no frames are run: with 0 seconds, waitUntil looks once and answers.
    if (!driver.waitUntil(holds, driver.hasStarted() ? Driver::kPatience : 0.0))
        throw Failure(path + " holds " + stored);
}

void expectDb(Driver& driver, Arguments& in)
{
    const std::string path = in.word();
    // The comparison is between plain texts, so the script's JSON is brought to normal form first.
    const std::string wanted = Backend::normalizeJson(in.rest());
    expectStored(driver, path, [&](const std::string& stored) { return stored == wanted; });
}

void matchDb(Driver& driver, Arguments& in)
{
    const std::string path = in.word();
    const std::regex wanted(in.rest());
    // A match anywhere in the text is enough; a pattern for the whole value needs ^ and $.
    expectStored(driver, path, [&](const std::string& stored) { return std::regex_search(stored, wanted); });
}

void setDb(Driver& driver, Arguments& in)
{
    // Read in a statement of its own, because C++ does not fix the order in which a call's
    // arguments are evaluated, and the rest could be taken before the path.
    const std::string path = in.word();
    driver.launcher().backend().writeJson(path, in.rest());
}

void printDb(Driver& driver, Arguments& in)
{
    std::puts(driver.launcher().backend().readJson(in.word()).c_str());
}

// Runs until the service has answered every request that the game has made, so that what was saved is known.
void awaitSaved(Driver& driver, Arguments&)
{
    const cloud::Connection& connection = driver.launcher().backend().connection();
    if (!driver.waitUntil([&] { return connection.unansweredCount() == 0; }))
        throw Failure(std::to_string(connection.unansweredCount()) + " requests are still unanswered");
}

void network(Driver& driver, Arguments& in)
{
    const std::string state = in.word();
    if (state != "up" && state != "down")
        throw Failure("the network is up or down");
    driver.launcher().backend().setNetworkUp(state == "up");
}

// Gives the text that the patterns of "requests" are matched against, so '^write ' finds writes
// but no reads.
std::string describe(const protocol::Request& request)
{
    if (request.isSignIn())
        return "sign-in";
    if (request.is<protocol::RelayHello>())
        return "relay";
    return (request.isWrite() ? "write " : "read ") + request.path();
}

void requests(Driver& driver, Arguments& in)
{
    cloud::Connection& connection = driver.launcher().backend().connection();
    const std::string what = in.word();
    if (what == "pass")
        return connection.setFilter({});
    if (what != "delay" && what != "fail")
        throw Failure("requests delay, fail or pass");
    const Verdict verdict = what == "delay" ? Verdict::Delay : Verdict::Fail;
    // The pattern is compiled once and lives inside the filter, which is used after this command
    // has returned. A malformed one throws before the filter is set, so the former filter stays.
    // An empty pattern matches every request.
    connection.setFilter([verdict, pattern = std::regex(in.rest())](const protocol::Request& request) {
        return std::regex_search(describe(request), pattern) ? verdict : Verdict::Send;
    });
}

constexpr auto kAnyTime = Command::Needs::Nothing;

// The array builds each command in its final place, which matters because the table keeps its
// address. Only await-saved needs the game, as it runs frames until the answers are in.
const Command kCommands[] = {
    {"expect-db DBPATH JSON", "checks the stored database, waiting up to 5 s", expectDb, kAnyTime},
    {"match-db DBPATH REGEX", "the same, searching the stored value's compact JSON", matchDb, kAnyTime},
    {"set-db DBPATH JSON", "stores a value, past the access rules unless a server holds it", setDb, kAnyTime},
    {"print-db DBPATH", "prints a stored value", printDb, kAnyTime},
    {"await-saved", "runs until every request of the game has been answered, for 5 s at most", awaitSaved},
    {"network up|down", "pulls the cable, or puts it back", network, kAnyTime},
    {"requests delay|fail|pass [REGEX]",
     "holds back or fails those like 'read PATH', 'write PATH', 'sign-in' or 'relay', until 'requests pass'", requests,
     kAnyTime},
};

} // namespace
} // namespace drive
