#pragma once

#include <stdexcept>
#include <string>

namespace service {

// A request that will not be carried out, with the error that the client is told. It is only ever thrown before
// the request has changed anything.
struct Refusal : std::runtime_error {
    Refusal(int error, const std::string& message) : std::runtime_error(message), error(error) {}

    int error;
};

} // namespace service
