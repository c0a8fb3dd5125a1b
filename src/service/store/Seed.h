#pragma once

#include "service/store/Change.h"

#include <cstdint>

namespace service {

// What a new database starts with, so that the whole game is open without an operator: the common record, a welcome
// notice and mail in both languages, and a season of both leagues that runs for a year from `now` (in seconds).
std::vector<Change> seedChanges(int64_t now);

} // namespace service
