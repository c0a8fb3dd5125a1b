/*
 * Picks the database from the location alone: a PostgreSQL URL gets a server connection, and
 * anything else is taken as the name of a SQLite file.
 */
#include "service/store/SqlConnection.h"

#include "service/store/PostgresConnection.h"
#include "service/store/SqliteConnection.h"

namespace service {

std::unique_ptr<SqlConnection> SqlConnection::open(const std::string& location)
{
    if (location.starts_with("postgresql://") || location.starts_with("postgres://"))
        return std::make_unique<PostgresConnection>(location);
    return std::make_unique<SqliteConnection>(location);
}

std::unique_ptr<SqlConnection> SqlConnection::openBeside(const std::string& location)
{
    if (location.starts_with("postgresql://") || location.starts_with("postgres://"))
        return std::make_unique<PostgresConnection>(location);
    return std::make_unique<SqliteConnection>(location, SqliteConnection::Opening::Beside);
}

void SqlConnection::replaceAll(std::string& text, std::string_view word, std::string_view replacement)
{
    // The search goes on after the replacement, so that one containing the word is not replaced
    // again: "a" by "aa" turns "aba" into "aabaa". `word` must not be empty, as that matches
    // everywhere.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + replacement.size()))
        text.replace(at, word.size(), replacement);
}

} // namespace service
