/*
 * Passes printf-style reports on to the console. Each variadic function packs its arguments into a
 * va_list and hands it to report, together with the Console method that is to print it. The barf
 * functions go through g_error and return, while _zvassert bypasses the console and stops the
 * application.
 */
#include "framework/core/Log.h"

#include "framework/io/Console.h"
#include "platform/engine/base/Diagnostics.h"
#include "platform/engine/services/System.h"

#include <iostream>

using IO::Console;

namespace {

// Takes the output as a member pointer, so that one test for a console serves all the callers. The
// va_list stays the caller's to end.
void report(void (Console::*output)(const char*, va_list), const char* format, va_list arguments)
{
    if (Console::ms_pSingleton)
        (Console::ms_pSingleton->*output)(format, arguments);
}

} // namespace

void g_error(const char* format, ...)
{
    va_list arguments;
    // va_start finds the variable arguments from the last named parameter, and needs a va_end in
    // the same function.
    va_start(arguments, format);
    report(&Console::Error, format, arguments);
    va_end(arguments);
}

void g_warning(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    report(&Console::Warning, format, arguments);
    va_end(arguments);
}

void g_confirm(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    report(&Console::Confirm, format, arguments);
    va_end(arguments);
}

void g_network(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    report(&Console::Network, format, arguments);
    va_end(arguments);
}

void g_printf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    report(&Console::Print, format, arguments);
    va_end(arguments);
}

void g_printf2(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The same output as that of g_printf.
    report(&Console::Print, format, arguments);
    va_end(arguments);
}

void g_dbgout(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    report(&Console::DebugOut, format, arguments);
    va_end(arguments);
    // The line end is a call of its own, so the console has to be tested again.
    if (Console::ms_pSingleton)
        Console::ms_pSingleton->DebugOut("\n");
}

void g_barf(const char* expression, const char* file, int line)
{
    // The expression is an argument and not part of the format, so a percent sign in it, as in "a
    // % b", is printed as it stands.
    g_error("*** ASSERTION ***\nexpression: %s\nfile: %s\nline: %d\n", expression, file, line);
}

void g_barf2(const char* expression, const char* message, const char* file, int line)
{
    g_error("*** FRAMEWORK ASSERTION ***\nprogrammer says: %s\nexpression: %s\nfile: %s\nline: %d\n", message,
            expression, file, line);
}

void _zvassert(const std::string& message, const std::string& file, int line)
{
    // Written first, so that the text is out before the box is shown and the application stopped.
    std::cerr << file << " (line " << line << "): " << message << std::endl;
    engine::System::showMessageBox(message, "error");
    engine::stopApplication(message, {file.c_str(), "_zvassert", line});
}
