#pragma once

namespace Util {

// An entry of a map or hash table. Pairs compare by key alone, with one another or with a bare key.
template <class K, class V>
struct KeyValuePair {
    K key{};
    V value{};

    bool operator==(const KeyValuePair& other) const { return key == other.key; }
    bool operator<(const KeyValuePair& other) const { return key < other.key; }
    bool operator>(const KeyValuePair& other) const { return other.key < key; }
    bool operator==(const K& other) const { return key == other; }
    bool operator<(const K& other) const { return key < other; }
};

} // namespace Util
