#pragma once

namespace ActionGame {

// Calls a hook on every object of a list. It works on a copy, since a hook may attach or remove objects.
template <class List, class Hook>
void callEach(List objects, Hook hook)
{
    for (const auto& object : objects)
        ((*object).*hook)();
}

} // namespace ActionGame
