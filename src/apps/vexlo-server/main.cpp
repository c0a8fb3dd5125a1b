/*
 * Reads the server's settings from the command line, refuses those whose products would not fit
 * the server's counters, then serves until SIGTERM or SIGINT. Most options are bound to fields of
 * one Options object, so its defaults appear in the help and parsing writes straight into it; the
 * endpoint and the two memory budgets pass through locals and are converted afterwards.
 * checkNetworkShares runs before serveUntilStopped builds the server. Failures after parsing
 * travel as exceptions to the end of main, which prints them and returns a failing status.
 */
#include "service/net/Server.h"

#include <CLI/CLI.hpp>
#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <tuple>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using service::Environment;
using service::Server;

// Each line goes out in a single fprintf, so lines logged by different threads do not break into
// one another, and gmtime_r fills a local tm instead of shared static storage. With a four-digit
// year the UTC stamp takes 20 characters, which fits the buffer of 32.
void writeLogLine(Environment::Severity severity, const std::string& line)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%FT%TZ", gmtime_r(&now, &utc));
    std::fprintf(stderr, "%s %s%s\n", stamp, severity == Environment::Severity::Error ? "ERROR " : "", line.c_str());
}

// Takes HOST:PORT, with an IPv6 host in brackets.
void setEndpoint(Server::Options& options, const std::string& endpoint)
{
    // The last colon divides host from port, because an IPv6 host contains colons itself.
    // "localhost:7460" splits at index 9.
    const size_t colon = endpoint.rfind(':');
    const char* const end = endpoint.data() + endpoint.size();
    // Without a colon, npos + 1 wraps to 0, so the parse starts at the beginning of the text and
    // stays within it; the check below then refuses the endpoint.
    const auto parsed = std::from_chars(endpoint.data() + (colon + 1), end, options.port);
    // The parse must reach the end of the text, so "7460x" is refused, as are an empty port and a
    // number too large for the port's type. A colon at index 0 means that the host is empty.
    if (colon == std::string::npos || colon == 0 || parsed.ec != std::errc() || parsed.ptr != end)
        throw std::runtime_error("--listen takes HOST:PORT, not \"" + endpoint + '"');
    options.host = endpoint.substr(0, colon);
    // The brackets belong to the HOST:PORT notation alone; make_address, which isLoopback calls on
    // this host, takes an IPv6 address without them.
    if (options.host.starts_with('[') && options.host.ends_with(']'))
        options.host = options.host.substr(1, options.host.size() - 2);
}

bool isLoopback(const std::string& host)
{
    // Passing an error code keeps make_address from throwing on a host name. No name is looked up,
    // so apart from "localhost" a name counts as not loopback, even if it would resolve to a
    // loopback address.
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address(host, error);
    return host == "localhost" || (!error && address.is_loopback());
}

// See kMinBlockBytesGivenBack. A threshold that is set stays where it is set.
void giveBackLargeBlocks()
{
#ifdef __GLIBC__
    // glibc gives a block of at least this size a mapping of its own, which free returns to the
    // system at once. Setting the value also turns off glibc's habit of raising the threshold as
    // such blocks are freed.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(protocol::kMinBlockBytesGivenBack));
#endif
}

// The order matters: the allocator, log, file limit and signal handling are all settled before the
// server is built. The options are a parameter of this function, so they outlive the server, which
// is destroyed on return, after a stop signal has come.
void serveUntilStopped(Server::Options options, const std::string& endpoint)
{
    giveBackLargeBlocks();
    setEndpoint(options, endpoint);
    options.service.environment.log = writeLogLine;
    Server::raiseFileLimit();
    // Writing to a connection that the peer has closed then fails with an error code instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    // Blocked before any thread starts, so that only the wait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Threads inherit the mask of the thread that creates them, so the server's own threads leave
    // these signals pending for sigwait. With the mask set later, a thread already running could
    // take SIGTERM and end the process without any destructor.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const Server server(options);
    const std::string scheme = options.tlsCertificate.empty() ? "ws://" : "wss://";
    // Taken from the endpoint and not from options.host, which has lost its brackets: an IPv6 host
    // needs them in a URL. The port comes from the server, since port 0 asks for a free one and
    // its number is known only once the server listens.
    const std::string host = endpoint.substr(0, endpoint.rfind(':'));
    options.service.environment.notice("listening on " + scheme + host + ':' + std::to_string(server.port()));
    // The certificate alone decides, as main makes the certificate and the key require each other.
    if (options.tlsCertificate.empty() && !isLoopback(options.host))
        options.service.environment.error("without --tls-cert, passwords and tokens cross the network in the clear");

    int signal = 0;
    sigwait(&stopSignals, &signal);
}

// A limit of the server's, shown with the value that it has when the option is not given.
template <class Value>
void addLimit(CLI::App& app, const std::string& name, Value& value, const std::string& description,
              const CLI::Validator& check = CLI::PositiveNumber, const std::string& unit = "N")
{
    // The option keeps a reference to value, so value must stay in place until parsing is over.
    // capture_default_str reads the value at this moment, so a default has to be set before the
    // call.
    app.add_option(name, value, description)->check(check)->type_name(unit)->capture_default_str();
}

CLI::Option* addPemFile(CLI::App& app, const std::string& name, std::string& file, const std::string& description)
{
    // CLI11 appends a validator's description to the type name in the help. Clearing it on a copy
    // of ExistingFile leaves a plain FILE there, while the check still refuses a path that is not
    // an existing file.
    return app.add_option(name, file, description)
        ->check(CLI::Validator(CLI::ExistingFile).description(""))
        ->type_name("FILE");
}

// A network may do as much as its share of addresses in each bound of an address, and the server counts that share in
// the same kind of number as the bound: a bound so large that its share would not fit is refused, naming both.
void checkNetworkShares(const Environment& environment)
{
    // The inner parentheses make the blank join a std::string first; name + ' ' would instead
    // advance the pointer by the character's code.
    const auto setting = [](const char* name, int value) {
        return std::pair(name + (' ' + std::to_string(value)), value);
    };
    // For bounds that are constants and have no option to name, so the message describes them in
    // words.
    const auto fixed = [](int value, const char* what) {
        return std::pair("the " + std::to_string(value) + what, value);
    };
    const std::pair<std::string, int> perAddress[] = {
        setting("--links-per-address", environment.linksPerAddress),
        setting("--device-sign-ins-per-address", environment.deviceSignInsPerAddress),
        setting("--sign-ups-per-address", environment.signUpsPerAddress),
        setting("--rooms-made-per-address", environment.roomsMadePerAddress),
        setting("--random-searches-per-address", environment.randomSearchesPerAddress),
        fixed(protocol::kMaxPasswordAttemptsPerAddress, " password tries of an address a minute"),
        fixed(protocol::kMaxHandshakesPerAddress, " TLS handshakes of an address at once"),
    };
    const int64_t addresses = environment.addressesPerNetwork;
    for (const auto& [bound, value] : perAddress) {
        // The product is taken in 64 bits, where it can exceed an int and still be compared. A
        // bound of 100 with 30,000,000 addresses per network gives 3,000,000,000, above the limit
        // of 2,147,483,647, and is refused.
        if (value * addresses > std::numeric_limits<int>::max())
            throw std::runtime_error(bound + " times --addresses-per-network " + std::to_string(addresses) +
                                     " is more than the server counts");
    }
    // The quotas of an address and of a network are counted in bytes, in a signed 64-bit number.
    const std::tuple<const char*, size_t, size_t> quotas[] = {
        {"--record-quota", environment.recordQuotaBytes, protocol::kRecordQuotasPerAddress},
        {"--outside-quota", environment.outsideQuotaBytes, protocol::kOutsideQuotasPerAddress},
    };
    for (const auto& [name, bytes, perAddress] : quotas) {
        const auto most = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
        // Dividing the limit, rather than multiplying the quota, keeps the test itself from
        // overflowing, and rounding down at each division gives the same answer as the exact
        // product. With 4 quotas per address and 256 addresses, the limit of 2^63 - 1 becomes 2^53
        // - 1, so a quota of 2^53 bytes is refused: times 1,024 it would be 2^63. The max keeps a
        // count below 1 from dividing by zero or turning into a huge unsigned number.
        if (bytes > most / perAddress / static_cast<uint64_t>(std::max<int64_t>(addresses, 1)))
            throw std::runtime_error(std::string(name) + ' ' + std::to_string(bytes) + " times the " +
                                     std::to_string(perAddress) +
                                     " quotas of an address times --addresses-per-network " +
                                     std::to_string(addresses) + " is more bytes than the server counts");
    }
}

} // namespace

int main(int argc, char** argv)
{
    Server::Options options{.service = {.database = "vexlo-server.sqlite"}};
    // Kept as text until serveUntilStopped splits it, so a malformed endpoint is reported by the
    // catch block below and not by the parser.
    std::string endpoint = "127.0.0.1:7460";

    CLI::App app("The shared server of Vexlo Defense: accounts, database and PvP relay.", "vexlo-server");
    app.set_version_flag("--version", "vexlo-server " VEXLO_VERSION);
    app.add_option("--listen", endpoint, "Where to listen; port 0 takes a free one")
        ->type_name("HOST:PORT")
        ->capture_default_str();
    app.add_option("--database", options.service.database, "A SQLite file, made if missing, or postgresql://...")
        ->type_name("FILE|URL")
        ->capture_default_str();
    app.add_option("--operator", options.service.operators, "A user id that may do anything; may be repeated")
        ->type_name("UID");
    // A reference into options, not a copy: the limits below are parsed into the very object that
    // is later moved to serveUntilStopped.
    Environment& environment = options.service.environment;
    addLimit(app, "--links-per-address", environment.linksPerAddress, "Links that one network address may hold open");
    addLimit(app, "--links-per-account", environment.linksPerAccount,
             "Links on which one account may be signed in at once; past them its oldest closes");
    addLimit(app, "--max-links", environment.maxLinks,
             "Links open at once in all, within the files that the process may open and --link-own-memory; past them "
             "the network with the most gives one up");
    addLimit(app, "--device-sign-ins-per-address", environment.deviceSignInsPerAddress,
             "Device sign-ins that one network address may make in a minute");
    addLimit(app, "--sign-ups-per-address", environment.signUpsPerAddress,
             "Accounts that one network address may make in an hour, by e-mail or by a device's first sign-in");
    addLimit(app, "--rooms-offered-per-network", environment.roomsOfferedPerNetwork,
             "Rooms whose masters are on one network that random searches find at a time, the newest");
    addLimit(app, "--rooms-found-per-network", environment.roomsFoundPerNetwork,
             "Rooms of one network into which random searches from other networks bring players in a minute");
    addLimit(app, "--random-searches-per-address", environment.randomSearchesPerAddress,
             "Random searches for a room that the accounts of one network address may make a second together, twice "
             "as many at once");
    addLimit(
        app, "--max-rooms", environment.maxRooms,
        "Rooms that the relay holds at once; past them, the network and the address that made the most are refused "
        "a new one",
        CLI::PositiveNumber);
    // The check is repeated here just to reach the unit, the parameter after it.
    addLimit(app, "--max-room-bytes", environment.maxRoomBytes,
             "Bytes that all the relay's rooms hold at once, counting their names, the keys and texts of their "
             "properties, 256 more for each value of them and 1,024 for each room; past them, the network and the "
             "address that made the most are refused a new room",
             CLI::PositiveNumber, "BYTES");
    addLimit(app, "--rooms-made-per-address", environment.roomsMadePerAddress,
             "Rooms that the accounts of one network address may make in a minute together");
    addLimit(app, "--relay-bytes-per-address", environment.relayBytesPerAddress,
             "Bytes a second that the relay events, entries and leaves of one network address may make it send, "
             "counting 512 for each player that one is told to",
             CLI::PositiveNumber, "BYTES");
    addLimit(app, "--relay-bytes-in-all", environment.relayBytesInAll,
             "The same for all links together; past it in a quarter of a second, the network that has made it send the "
             "most is refused, and past twice it, every network past an even share",
             CLI::PositiveNumber, "BYTES");
    // Zero is allowed here, so a range replaces the default check for positive numbers: with 0
    // bits all IPv4 addresses form one network, with 24 each network has 256 addresses, and with
    // 32 each address is a network of its own.
    addLimit(app, "--network-bits-4", environment.networkBits4,
             "The bits of an IPv4 address that name its network, whose addresses are also counted together",
             CLI::Range(0, 32));
    addLimit(app, "--network-bits-6", environment.networkBits6, "The same for an IPv6 address", CLI::Range(0, 128));
    addLimit(app, "--addresses-per-network", environment.addressesPerNetwork,
             "How many addresses' links and sign-ins one network may have in all");
    addLimit(app, "--record-quota", environment.recordQuotaBytes, "The bytes that a player's own record may hold",
             CLI::PositiveNumber, "BYTES");
    addLimit(app, "--outside-quota", environment.outsideQuotaBytes,
             "The bytes that a player may add outside the record: best entries, logs, counters", CLI::PositiveNumber,
             "BYTES");
    addLimit(app, "--database-bytes", environment.databaseBytes,
             "The bytes that the accounts of all addresses may hold in the database together, in and outside their "
             "records, for all the servers of one database; past it, a network past an even share of it is refused",
             CLI::PositiveNumber, "BYTES");
    addLimit(app, "--written-bytes-per-account", environment.writtenBytesPerAccount,
             "Bytes a second that the writes of one account may bring to the store, every path and text that they "
             "write counted, replaced or not",
             CLI::PositiveNumber, "BYTES");
    addLimit(app, "--written-bytes-per-address", environment.writtenBytesPerAddress,
             "Bytes a second that the writes of the accounts of one network address may bring to the store, every "
             "path and text that they write counted, replaced or not",
             CLI::PositiveNumber, "BYTES");
    addLimit(app, "--written-bytes-in-all", environment.writtenBytesInAll,
             "The same for all accounts together on this server; past it in a quarter of a second, the network that "
             "has written the most is refused, and past twice it, every network past an even share",
             CLI::PositiveNumber, "BYTES");
    addLimit(app, "--message-deadline", environment.messageDeadlineSeconds,
             "Seconds in which a message must arrive whole from the first byte of its first frame, header included",
             CLI::PositiveNumber, "SECONDS");
    CLI::Option* certificate = addPemFile(app, "--tls-cert", options.tlsCertificate, "The certificate chain, as PEM");
    CLI::Option* key = addPemFile(app, "--tls-key", options.tlsKey, "Its private key, as PEM");
    // Megabytes, up to a number of bytes that a size holds.
    const CLI::Range kMegabytes(size_t{1}, size_t{1} << 20);
    // The constant is in bytes and the option in megabytes, so the default is shifted down here
    // and the parsed value back up after parsing. A part of a megabyte in the constant would be
    // dropped on the way.
    size_t sendBudgetMb = protocol::kMaxLinkMemoryOfAllLinks >> 20;
    addLimit(app, "--send-budget", sendBudgetMb,
             "MB that all links may hold in one whole: to be sent, of messages coming in, of their requests that wait, "
             "and what each costs of its own; past it the network that holds the most is refused its newest request "
             "and gives up its largest link",
             kMegabytes, "MB");
    size_t linkOwnMemoryMb = protocol::kMaxOwnBytesOfAllLinks >> 20;
    addLimit(app, "--link-own-memory", linkOwnMemoryMb,
             "MB that all links may cost the server of their own, which the send budget counts too: " +
                 std::to_string(protocol::kLinkOwnBytes >> 10) + " KiB for each plain, " +
                 std::to_string(protocol::kTlsLinkOwnBytes >> 10) + " KiB over TLS; it takes no more links than fit",
             kMegabytes, "MB");
    // Each option requires the other, so the server gets both files or neither, and parsing fails
    // if just one is given.
    certificate->needs(key);
    key->needs(certificate);
    // On a parsing error, and for --help and --version, this macro prints the text and returns
    // from main, so nothing below runs.
    CLI11_PARSE(app, argc, argv);
    // The locals hold parsed values only from this point, so the conversion cannot move above the
    // parse. 512 MB becomes 536,870,912 bytes.
    options.sendBudgetBytes = sendBudgetMb << 20;
    options.linkOwnBytesInAll = linkOwnMemoryMb << 20;

    try {
        checkNetworkShares(options.service.environment);
        // The options are moved away here, so environment must not be read afterwards.
        serveUntilStopped(std::move(options), endpoint);
        // Called directly because the options that carried the log function are gone. The server
        // has been destroyed by now, so this line follows whatever it logged while closing.
        writeLogLine(Environment::Severity::Notice, "stopped");
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vexlo-server: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
