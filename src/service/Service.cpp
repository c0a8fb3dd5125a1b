#include "service/Service.h"

#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Wire.h"
#include "service/Refusal.h"
#include "service/accounts/AccountDesk.h"
#include "service/database/DatabaseDesk.h"
#include "service/relay/Relay.h"
#include "service/store/Change.h"

namespace service {

using namespace protocol;

namespace {

template <class Desk, class Body>
concept Serves = requires(Desk& desk, const SessionPtr& session, Body body)
{
    desk.serve(session, 0, body);
};

bool isAboutSignIn(const Request& request)
{
    return request.isSignIn() || request.is<Resume, SignOut>();
}

void refuseStranger(Session& session, const Request& request)
{
    constexpr const char* kMessage = "nobody is signed in";
    if (request.is<JoinRoom>())
        session.send({JoinRefused{RelayError::NotSignedIn, kMessage}});
    else if (request.is<LeaveRoom>())
        session.send({RoomLeft{}});
    else if (request.is<RelayHello>())
        session.refuse(request.id, Answer::failure(static_cast<int>(RelayError::NotSignedIn), kMessage));
    else if (!request.isStreamed())
        session.refuse(request.id, Answer::failure(firebase::database::kErrorPermissionDenied, kMessage));
}

// What the values of a request hold once the store is handed them: each value, and each path that a change or a
// plain value below it keeps, which for a value far down a long path is far more than its own bytes.
struct Weight {
    size_t values = 0;
    size_t pathBytes = 0;
};

size_t keyBytes(const firebase::Variant& key)
{
    return key.is_string() ? key.text().size() : key.AsString().text().size();
}

void weigh(const firebase::Variant& value, size_t pathBytes, Weight& weight)
{
    ++weight.values;
    if (value.is_vector()) {
        const auto& elements = value.vector();
        for (size_t index = 0; index < elements.size(); ++index)
            weigh(elements[index], pathBytes + 1 + std::to_string(index).size(), weight);
    } else if (value.is_map()) {
        for (const auto& [key, element] : value.map())
            weigh(element, pathBytes + 1 + keyBytes(key), weight);
    } else if (!value.is_null()) {
        weight.pathBytes += pathBytes;
    }
}

// What a request holds once decoded, while it waits for the store: far more than its bytes where it is made of many
// small values, or of values far down long paths. Counted in one look at what was just decoded, which costs less than
// decoding it did.
size_t heldOnceDecoded(const Request& request, size_t bytes)
{
    Weight weight;
    if (const auto* update = std::get_if<Update>(&request.body)) {
        ++weight.values;
        if (update->values.is_map()) {
            // Each of its keys is a change of its own, which keeps its path.
            for (const auto& [key, value] : update->values.map()) {
                const size_t path = update->base.size() + 1 + keyBytes(key);
                weight.pathBytes += path;
                weigh(value, path, weight);
            }
        }
    } else if (const auto* swap = std::get_if<Swap>(&request.body)) {
        weight.pathBytes += swap->path.size();
        weigh(swap->value, swap->path.size(), weight);
        // What it expects is kept as it was decoded, with no paths.
        weigh(swap->expected, 0, weight);
    }
    return bytes + weight.values * kHeldBytesPerWaitingValue + weight.pathBytes;
}

} // namespace

Service::Service(Options options)
    : _environment(std::move(options.environment)), _encoder(std::make_shared<AnswerEncoder>()),
      _heldAnswers(std::make_shared<HeldAnswers>(kMaxAccountBytesInFlight, kMaxNetworkBytesInFlight,
                                                 _environment.addressesPerNetwork)),
      _worker(std::make_unique<StoreWorker>(options.database, _environment)),
      _accounts(std::make_unique<AccountDesk>(*_worker, _environment)),
      _database(std::make_unique<DatabaseDesk>(*_worker, _environment, _encoder)),
      _relay(std::make_unique<Relay>(_environment))
{
    for (const std::string& uid : options.operators)
        addOperator(uid);
}

Service::~Service()
{
    // The threads call into the desks, so they end first.
    _accounts->stop();
    _worker->stop();
    _encoder->stop();
}

std::shared_ptr<HeldAnswers> Service::shareLinkMemory(LinkMemory& memory)
{
    _heldAnswers->shareLinkMemory(memory);
    return _heldAnswers;
}

SessionPtr Service::open(std::weak_ptr<Peer> peer, std::string address)
{
    std::string network = _environment.networkOf(address);
    return std::make_shared<Session>(std::move(peer), std::move(address), _encoder, _heldAnswers, std::move(network));
}

void Service::receive(const SessionPtr& session, std::string_view bytes)
{
    if (session->isClosed())
        return;
    session->noteActivity();
    Request request;
    // A write whose values pass its bound is refused with it as a whole one would be, once the rest is checked.
    PassedBound passed = PassedBound::kNone;
    try {
        request = decodeRequest(bytes, passed);
    } catch (const WireError& error) {
        return session->hangUp(std::string("malformed message: ") + error.what());
    }

    const size_t heldBytes = heldOnceDecoded(request, bytes.size());
    if (!request.isStreamed() && !session->admit(request.id, bytes.size(), heldBytes))
        return session->hangUp("more than " + std::to_string(kMaxOpenRequests) + " requests, or " +
                               std::to_string(kMaxOpenRequestBytes) + " bytes of them, unanswered at once");
    if (isAboutSignIn(request))
        _relay->remove(*session);
    else if (session->uid().empty())
        return refuseStranger(*session, request);

    // What waits for the store holds several times its bytes once decoded: free accounts do not multiply its share.
    if (request.is<Read, Listen, Update, Swap>()) {
        if (const auto bound = _heldAnswers->refusesRequest(*session))
            return session->refuse(request.id, Answer::failure(firebase::database::kErrorTooLarge, *bound));
    }
    const auto handOver = [&]<class Body>(Body& body) {
        if constexpr (Serves<AccountDesk, Body>)
            _accounts->serve(session, request.id, std::move(body));
        else if constexpr (Serves<DatabaseDesk, Body>)
            _database->serve(session, request.id, std::move(body));
        else
            _relay->serve(session, request.id, std::move(body));
    };
    try {
        if (passed == PassedBound::kValuesPerWrite)
            throw Refusal(firebase::database::kErrorTooLarge, writeValuesBound());
        if (passed == PassedBound::kValuesPerSwap)
            throw Refusal(firebase::database::kErrorTooLarge, swapBound());
        std::visit(handOver, request.body);
    } catch (const Refusal& refusal) {
        session->refuse(request.id, Answer::failure(refusal.error, refusal.what()), !request.isStreamed());
    }
}

void Service::close(Session& session)
{
    session.markClosed();
    _relay->close(session);
    _database->close(session);
}

void Service::addOperator(const std::string& uid)
{
    _database->rules().addOperator(uid);
}

firebase::Variant Service::read(const std::string& path)
{
    return _database->readUnchecked(path);
}

void Service::write(const std::string& path, const firebase::Variant& value)
{
    _database->writeUnchecked(path, value);
}

uint64_t Service::commitCount() const
{
    return _worker->commitCount();
}

std::pair<int64_t, int64_t> Service::takeLongestTurn()
{
    const StoreWorker::Turn turn = _worker->takeLongestTurn();
    return {turn.time.count(), turn.processorTime.count()};
}

} // namespace service
