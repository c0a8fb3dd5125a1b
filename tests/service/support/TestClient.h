/*
 * Turns the asynchronous client into calls that block, so a test reads as a plain sequence. An
 * operation starts a request and hands its future to await, which goes through runUntil; that
 * keeps settling the connection on the calling thread until the future is complete. Operations
 * report a failure as an error code or as text, while signIn and a wait that runs out throw.
 */
#pragma once

#include "platform/cloud/Auth.h"
#include "platform/cloud/Connection.h"
#include "platform/cloud/Database.h"
#include "platform/protocol/Json.h"
#include "platform/protocol/Secrets.h"

#include <functional>
#include <stdexcept>
#include <thread>

// The real client, with waiting versions of its operations. Values are written as JSON.
class TestClient {
public:
    explicit TestClient(std::shared_ptr<protocol::Transport> transport, std::string sessionFile = {})
        : app(std::move(transport), std::move(sessionFile))
    {
    }

    // Answers the user id.
    std::string signIn(const std::string& secret = protocol::randomDigits(protocol::kSecretLength))
    {
        const auto future =
            app.auth().SignInWithCredential(firebase::auth::PlayGamesAuthProvider::GetCredential(secret));
        if (await(future) != 0)
            throw std::runtime_error(future.error_message());
        return uid();
    }

    // Empty while nobody is signed in, which makes home() just "/users/".
    std::string uid() { return app.auth().current_user() ? app.auth().current_user()->uid() : ""; }
    std::string home() { return "/users/" + uid(); }
    firebase::database::DatabaseReference at(const std::string& path) { return app.database().GetReference(path); }

    void runUntil(const std::function<bool()>& isDone)
    {
        using namespace std::chrono;
        // Set once for the whole wait: answers that arrive on the way do not extend the minute.
        const auto deadline = steady_clock::now() + 60s;
        // Update runs once, ahead of the first check; a condition that already holds then returns
        // without settling or sleeping.
        for (app.Update(); !isDone(); std::this_thread::sleep_for(200us)) {
            if (steady_clock::now() > deadline)
                throw std::runtime_error("timed out with " + std::to_string(app.connection().unansweredCount()) +
                                         " requests unanswered, " +
                                         (app.connection().isConnected() ? "on a link" : "without a link") +
                                         "; last link error: " + app.connection().lastLinkError());
            app.connection().settle(5ms);
        }
    }

    void settle() { app.connection().settle(std::chrono::seconds(60)); }

    // Answers the error code.
    template <class T>
    int await(const firebase::Future<T>& future)
    {
        runUntil([&] { return future.status() == firebase::kFutureStatusComplete; });
        return future.error();
    }

    // The value, or "error N".
    std::string get(const std::string& path)
    {
        const auto future = at(path).GetValue();
        // The result is read only after error 0, so one string comparison in a test covers both
        // the value and the failure.
        return await(future) ? "error " + std::to_string(future.error()) : protocol::toJson(future.result()->value());
    }

    int set(const std::string& path, const std::string& json)
    {
        return await(at(path).SetValue(protocol::fromJson(json)));
    }

    int update(const std::string& base, const std::string& json)
    {
        return await(at(base).UpdateChildren(protocol::fromJson(json)));
    }

    // Answers the future without waiting, so that a test can have several transactions under way
    // before it awaits them. The function may run more than once for one count, so it works from
    // the value it is handed and nothing else.
    firebase::Future<firebase::database::DataSnapshot> countUp(const std::string& path)
    {
        return at(path).RunTransaction([](firebase::database::MutableData* data) {
            data->set_value(data->value().int64_value() + 1);
            return firebase::database::kTransactionResultSuccess;
        });
    }

    firebase::App app;
};
