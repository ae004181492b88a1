#include "platform/os/NamedLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::Os {

NamedLockResult AcquireNamedLock(const std::string& name, bool exclusive)
{
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (folder == nullptr || *folder == '\0' || name.empty() || name.find('/') != std::string::npos)
        return NamedLockResult::Failed;
    const std::string path = std::string(folder) + "/" + name;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return NamedLockResult::Failed;
    struct stat facts {};
    if (fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_uid != geteuid()) {
        close(fd);
        return NamedLockResult::Failed;
    }
    int result = 0;
    do
        result = flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const bool busy = errno == EWOULDBLOCK;
        close(fd);
        return busy ? NamedLockResult::HeldElsewhere : NamedLockResult::Failed;
    }
    return NamedLockResult::Held; // the descriptor lives until the process ends
}

} // namespace Platform::Os
