#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace firebase {

enum FutureStatus : int { kFutureStatusComplete = 0, kFutureStatusPending = 1, kFutureStatusInvalid = 2 };

template <class T>
class Promise;

// The outcome of a request, to be polled. It completes on the main thread between frames (App::Update), never
// inside the call that made it. Copies share the outcome; releasing one does not cancel the request.
template <class T>
class Future {
public:
    FutureStatus status() const
    {
        if (!_state)
            return kFutureStatusInvalid;
        return _state->isComplete ? kFutureStatusComplete : kFutureStatusPending;
    }

    // 0 for success. Meaningful once complete.
    int error() const { return _state ? _state->error : 0; }
    const char* error_message() const { return _state ? _state->message.c_str() : ""; }

    // Null unless the request has succeeded.
    const T* result() const { return _state && _state->result ? &*_state->result : nullptr; }

    void Release() { _state.reset(); }

private:
    friend class Promise<T>;

    struct State {
        bool isComplete = false;
        int error = 0;
        std::string message;
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    };

    std::shared_ptr<State> _state;
};

// The side of a Future that the client keeps in order to complete it.
template <class T>
class Promise {
public:
    Promise() { _future._state = std::make_shared<typename Future<T>::State>(); }

    const Future<T>& future() const { return _future; }

    template <class... Result>
    void succeed(Result&&... result) const
    {
        _future._state->result.emplace(std::forward<Result>(result)...);
        _future._state->isComplete = true;
    }

    void fail(int error, std::string message) const
    {
        _future._state->error = error;
        _future._state->message = std::move(message);
        _future._state->isComplete = true;
    }

private:
    Future<T> _future;
};

} // namespace firebase
