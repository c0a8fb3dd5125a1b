#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace service {

// A hash of names that clients choose, keyed afresh in each process, so that no client can choose names that share a
// bucket of a table and have each lookup there walk them all. A name is hashed once, where its request is read, and
// looked up by that hash on the store's thread, which then does not read the name until it compares it.
struct KeyedHash {
    using is_transparent = void;

    // A name with its hash found beforehand.
    struct Hashed {
        std::string_view name;
        size_t hash;
    };

    static size_t of(std::string_view name);

    size_t operator()(std::string_view name) const { return of(name); }
    size_t operator()(const std::string& name) const { return of(name); }
    size_t operator()(const Hashed& hashed) const { return hashed.hash; }
};

// Compares names with names and with hashed ones, for the tables that KeyedHash hashes.
struct SameName {
    using is_transparent = void;

    static std::string_view nameOf(std::string_view name) { return name; }
    static std::string_view nameOf(const KeyedHash::Hashed& hashed) { return hashed.name; }

    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const
    {
        return nameOf(a) == nameOf(b);
    }
};

} // namespace service
