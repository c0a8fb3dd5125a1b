#pragma once

#include "framework/util/Array.h"
#include "framework/util/KeyValuePair.h"

#include <algorithm>

namespace Util {

// Key/value pairs in one array sorted by key and searched by bisection. A repeated key is kept, after its equals;
// look-ups find the first. Walk it with `for (const auto& [key, value] : map)`.
template <class K, class V>
class Map {
public:
    using Pair = KeyValuePair<K, V>;

    int Size() const { return m_pairs.Size(); }
    bool IsEmpty() const { return m_pairs.IsEmpty(); }
    void Clear() { m_pairs.Clear(); }

    void Add(K key, V value)
    {
        Pair pair{std::move(key), std::move(value)};
        if (m_bulkAdd)
            m_pairs.Append(std::move(pair));
        else
            m_pairs.InsertSorted(std::move(pair));
    }

    // Between these two, Add only appends and nothing may be looked up; the map is sorted once at the end.
    void BeginBulkAdd() { m_bulkAdd = true; }
    void EndBulkAdd()
    {
        std::stable_sort(m_pairs.begin(), m_pairs.end());
        m_bulkAdd = false;
    }

    // -1 when the key is absent.
    int FindIndex(const K& key) const { return m_pairs.BinarySearchIndex(key); }
    bool Contains(const K& key) const { return FindIndex(key) != -1; }

    // Null when the key is absent.
    const V* Find(const K& key) const
    {
        const int index = FindIndex(key);
        return index == -1 ? nullptr : &m_pairs[index].value;
    }
    V* Find(const K& key) { return const_cast<V*>(std::as_const(*this).Find(key)); }

    // Never inserts: an absent key reads as a default value, such as an empty pointer.
    const V& operator[](const K& key) const
    {
        static const V absent{};
        const V* value = Find(key);
        return value ? *value : absent;
    }

    const K& KeyAtIndex(int index) const { return m_pairs[index].key; }
    V& ValueAtIndex(int index) { return m_pairs[index].value; }
    const V& ValueAtIndex(int index) const { return m_pairs[index].value; }

    template <class Result = Array<K>>
    Result KeysAs() const
    {
        Result keys(Size(), Size());
        for (const Pair& pair : m_pairs)
            keys.Append(pair.key);
        return keys;
    }
    template <class Result = Array<V>>
    Result ValuesAs() const
    {
        Result values(Size(), Size());
        for (const Pair& pair : m_pairs)
            values.Append(pair.value);
        return values;
    }

    Pair* begin() { return m_pairs.begin(); }
    Pair* end() { return m_pairs.end(); }
    const Pair* begin() const { return m_pairs.begin(); }
    const Pair* end() const { return m_pairs.end(); }

private:
    Array<Pair> m_pairs;
    bool m_bulkAdd = false;
};

} // namespace Util
