#pragma once

#include <cstddef>

namespace Util {

// Puts the replacement in place of `count` characters at every occurrence of the search text, last one first.
template <class Text>
void replaceFromEnd(Text& text, const Text& search, const Text& replacement, std::size_t count)
{
    if (search.empty())
        return;
    for (auto found = text.rfind(search); found != Text::npos; found = text.rfind(search, found - 1)) {
        text.replace(found, count, replacement);
        if (found == 0)
            return;
    }
}

} // namespace Util
