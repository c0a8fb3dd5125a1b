#pragma once

#include "framework/util/Array.h"
#include "framework/util/FixedArray.h"
#include "framework/util/KeyValuePair.h"

namespace Util {

// A fixed number of buckets, each an array sorted by key. Keys supply a HashCode() that is never negative.
template <class K, class V>
class HashTable {
public:
    using Pair = KeyValuePair<K, V>;

    explicit HashTable(int bucketCount) : m_buckets(bucketCount) {}

    int Size() const { return m_size; }

    // Does not look for an equal key first.
    void Add(const K& key, V value)
    {
        m_buckets[bucketOf(key)].InsertSorted({key, std::move(value)});
        ++m_size;
    }

    bool Contains(const K& key) const { return m_size > 0 && m_buckets[bucketOf(key)].BinarySearchIndex(key) != -1; }

    // Never inserts: an absent key reads as a default value.
    const V& operator[](const K& key) const
    {
        static const V absent{};
        const Array<Pair>& bucket = m_buckets[bucketOf(key)];
        const int index = bucket.BinarySearchIndex(key);
        return index == -1 ? absent : bucket[index].value;
    }

    void Erase(const K& key)
    {
        Array<Pair>& bucket = m_buckets[bucketOf(key)];
        const int index = bucket.BinarySearchIndex(key);
        if (index == -1)
            return;
        bucket.EraseIndex(index);
        --m_size;
    }

    void Clear()
    {
        for (Array<Pair>& bucket : m_buckets)
            bucket.Clear();
        m_size = 0;
    }

    // Every pair, bucket by bucket.
    Array<Pair> Content() const
    {
        Array<Pair> pairs;
        for (const Array<Pair>& bucket : m_buckets)
            for (const Pair& pair : bucket)
                pairs.Append(pair);
        return pairs;
    }

private:
    int bucketOf(const K& key) const { return key.HashCode() % m_buckets.Size(); }

    FixedArray<Array<Pair>> m_buckets;
    int m_size = 0;
};

} // namespace Util
