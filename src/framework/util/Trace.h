#pragma once

// Trace calls, which take a narrow or wide printf format with its arguments or an argument list. They are switched
// off: each compiles to nothing.
template <class Char, class... Arguments>
void nptrace(const Char* /*format*/, Arguments&&...)
{
}

template <class Char, class... Arguments>
void nptrace2(const Char* /*format*/, Arguments&&...)
{
}

template <class Char, class... Arguments>
void _nptrace(const Char* /*format*/, Arguments&&...)
{
}

template <class Char, class... Arguments>
void _mactrace(const Char* /*format*/, Arguments&&...)
{
}
