#pragma once

// What the source file of a table is written with. Not for the tables' readers.

#include "framework/property/Properties.h"
#include "game/data/PropertyTypeArrayObject.h"
#include "game/data/PropertyTypeMapObject.h"
#include "game/data/PropertyTypeMultiMapObject.h"
#include "game/data/ResourceManager.h"
#include "platform/engine/base/Diagnostics.h"

#include <algorithm>

// Registers a list class and its one property, in the form that the list's base class has.
#define DEFINE_DATA_LIST(Class)                                                                                        \
    DEFINE_PROPERTIES(Class)                                                                                           \
    {                                                                                                                  \
        PROPERTY_WITH("List", List, DataTable::Descriptor<decltype(List)>::Type);                                      \
    }

namespace DataTable {

template <class Rows>
struct Descriptor;

template <class Key, class Record>
struct Descriptor<RecordMap<Key, Record>> {
    using Type = PropertyTypeMapObject<Key, Record>;
};

template <class Record>
struct Descriptor<Util::Map<int, RecordMap<int, Record>>> {
    using Type = PropertyTypeMultiMapObject<int, int, Record>;
};

template <class Record>
struct Descriptor<Util::Array<std::shared_ptr<Record>>> {
    using Type = PropertyTypeArrayObject<Record>;
};

template <class Column>
void writeLaterColumn(std::ostream& text, const Column& column)
{
    text << ' ' << column;
}

template <class Element>
void writeLaterColumn(std::ostream& text, const Util::Array<Element>& column)
{
    for (const Element& element : column)
        text << ' ' << element;
}

// A record's checksum text: its columns, and the elements of its array columns, with one blank between them.
// tools/hashes.py lists the same columns for each table.
template <class First, class... Rest>
void writeColumns(std::ostream& text, const First& first, const Rest&... rest)
{
    text << first;
    (writeLaterColumn(text, rest), ...);
}

// The UI text of a column that may be left empty.
inline std::string optionalUiText(const Util::String& key)
{
    return key.IsEmpty() ? std::string() : ResourceManager::GetUiString(key);
}

// The value under the key of an index; an empty pointer or 0 when there is none.
template <class Index>
typename Index::mapped_type lookUp(const Index& index, const typename Index::key_type& key)
{
    const auto found = index.find(key);
    return found == index.end() ? typename Index::mapped_type{} : found->second;
}

// The value at a position of a per-level list, whose last value serves all later positions.
inline int valueOrLast(const Util::Array<int>& values, int position)
{
    if (!engine::verify(!values.IsEmpty()))
        return 0;
    return values[std::clamp(position, 0, values.Size() - 1)];
}

} // namespace DataTable
