/*
 * Opens a folder as the profile by creating it, locking a file in it and then pointing the
 * engine's files and settings there. The lock comes before the settings, so a second game is
 * turned away without loading them. The open descriptor is the lock, and it is held until
 * destruction.
 */
#include "apps/launcher/Profile.h"

#include "platform/engine/services/Files.h"
#include "platform/engine/services/Settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

using engine::Files;

std::string Profile::defaultFolder()
{
    const std::string name = "/vexlo-defense";
    // A relative path is passed over in favour of HOME.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return data + name;
    if (const char* home = std::getenv("HOME"); home && *home)
        return home + ("/.local/share" + name);
    throw std::runtime_error("There is no home folder to keep the profile in; name one with --profile.");
}

Profile::Profile(const std::string& folder)
{
    Files::createDirectory(folder);
    lock_ = open((folder + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (lock_ < 0)
        throw std::runtime_error("Cannot use " + folder + " as the profile: " + std::strerror(errno));
    if (flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        // The destructor does not run when the constructor throws.
        close(lock_);
        throw std::runtime_error("Another game is running on the profile " + folder +
                                 ". Close it, or name another folder with --profile.");
    }
    Files::setWritablePath(folder);
    engine::Settings::current() = engine::Settings::load(Files::writablePath() + "settings.json");
}

Profile::~Profile()
{
    // Closing releases the lock; the file itself stays.
    close(lock_);
}
