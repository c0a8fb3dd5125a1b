#pragma once

#include "platform/protocol/Variant.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace service {

// The replacement of one node and all below it, checked and taken apart into the plain values that the tree stores.
// Lists become maps keyed by position; nulls and empty containers leave no value behind.
struct Change {
    struct Leaf {
        std::string path;
        firebase::Variant value;
    };

    // Canonical, as are those of the leaves, which lie at it or below it.
    std::string path;
    std::vector<Leaf> leaves;

    // The node's new value if that is a plain one, else null. Asked several times of every change that a save makes,
    // so it lies here, where it is made inline.
    const firebase::Variant* plainValue() const
    {
        return leaves.size() == 1 && leaves.front().path.size() == path.size() ? &leaves.front().value : nullptr;
    }
};

// What a plain value takes in the tree: the bytes of its path and its text.
size_t storedBytes(const Change::Leaf& leaf);

// These throw a Refusal that says what is wrong with a path or a value.
std::string checkedPath(std::string_view path);
// The order of a read of `path` (canonical), which names a node below each child: its keys joined by slashes, held to
// the bounds of the paths that it makes.
std::string checkedOrder(std::string_view path, std::string_view orderedBy);
Change makeChange(std::string_view path, const firebase::Variant& value);
// What a write that holds more values than it may is refused with.
std::string writeValuesBound();
// One change for each entry of a map of relative paths, none of which may lie within another.
std::vector<Change> makeChanges(std::string_view base, const firebase::Variant& values);

// The rows of the tree that changes in the order of makeChanges touch: each value, each node that they replace or
// remove, and each level above those nodes, counted once; or, once they come past `most`, some number past it.
size_t rowsTouched(std::span<const Change> changes, size_t most = SIZE_MAX);

// The order of paths in which all below a node comes right after it: a slash before every other byte.
bool precedesInTree(std::string_view a, std::string_view b);

// Whether `path` is `ancestor` or lies below it. Both are canonical. Asked many times of every save on the store's
// thread, so it is made inline, and against a fixed ancestor it compares a few words.
inline bool isWithin(std::string_view path, std::string_view ancestor)
{
    return path.starts_with(ancestor) && (path.size() == ancestor.size() || path[ancestor.size()] == '/');
}

} // namespace service
