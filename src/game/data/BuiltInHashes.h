#pragma once

#include <cstdint>
#include <vector>

// What the shipped content hashed to when the game was built. tools/hashes.py writes the two functions.
struct BuiltInHash {
    const char* path;
    std::uint32_t hash;
};

// Of each data table's checksum text.
std::vector<BuiltInHash> builtInTableChecksums();
// Of the bytes of each stage map file.
std::vector<BuiltInHash> builtInStageFileHashes();
