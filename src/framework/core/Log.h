#pragma once

#include <string>

// The framework's reports. They go to the IO::Console while one exists and are dropped otherwise.
[[gnu::format(printf, 1, 2)]] void g_error(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void g_warning(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void g_confirm(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void g_network(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void g_printf(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void g_printf2(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void g_dbgout(const char* format, ...);

// Report a failed assertion as an error and go on.
void g_barf(const char* expression, const char* file, int line);
void g_barf2(const char* expression, const char* message, const char* file, int line);

// The fatal assertion: writes the message to standard error, shows it in the message box and stops the application.
void _zvassert(const std::string& message, const std::string& file, int line);
