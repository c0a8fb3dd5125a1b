#pragma once

#include "framework/core/RefCount.h"
#include "framework/util/String.h"

#include <iosfwd>

// The second base of every table's record. A table is a record class and a list class (DataItem, DataItemList); both
// are implemented in the list's source file. Where a column has a typed or resolved twin, the column is private.
class DataBase {
public:
    // Appends the record's column values to its list's checksum text.
    virtual void setChecksum(std::ostringstream& text) = 0;

protected:
    ~DataBase() = default;
};
