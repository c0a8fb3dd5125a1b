#pragma once

#include <string>

// Each run reports its figures, keeps its files in a scratch folder, and throws if it cannot measure.
namespace bench {

void runBattle(const std::string& scratchFolder);
void runClient(const std::string& scratchFolder);
void runServer(const std::string& scratchFolder);
// The durable writes of runServer alone, measured as it measures them.
void runWrites(const std::string& scratchFolder);

} // namespace bench
