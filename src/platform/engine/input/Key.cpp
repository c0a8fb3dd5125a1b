/*
 * Translates between characters and keys through one table of runs, in which both sides count up
 * together, so that 'c' is Key::A plus 2.
 */
#include "platform/engine/input/Key.h"

namespace engine {

namespace {

struct KeyRun {
    Key firstKey;
    char first;
    char last;
};

// Order matters for Plus: '+' stands before '=', so characterOfKey() answers '+', while both
// characters give Key::Plus.
constexpr KeyRun kRuns[] = {
    {Key::A, 'a', 'z'},      {Key::CapitalA, 'A', 'Z'}, {Key::Digit0, '0', '9'},
    {Key::Space, ' ', ' '},  {Key::Comma, ',', ','},    {Key::Minus, '-', '-'},
    {Key::Period, '.', '.'}, {Key::Plus, '+', '+'},     {Key::Plus, '=', '='},
};

} // namespace

Key keyForCharacter(char character)
{
    for (const KeyRun& run : kRuns) {
        if (character >= run.first && character <= run.last)
            return Key(int(run.firstKey) + character - run.first);
    }
    return Key::None;
}

char characterOfKey(Key key)
{
    for (const KeyRun& run : kRuns) {
        const int offset = int(key) - int(run.firstKey);
        if (offset >= 0 && offset <= run.last - run.first)
            return char(run.first + offset);
    }
    return 0;
}

} // namespace engine
