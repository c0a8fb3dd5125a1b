#include "service/Environment.h"

#include <chrono>

namespace service {

int64_t Environment::systemMilliseconds()
{
    return std::chrono::system_clock::now().time_since_epoch() / std::chrono::milliseconds(1);
}

} // namespace service
