/*
 * Reads a preset file whole into memory and replaces one in a single step, both through a small
 * owner of the file descriptor that closes it on every way out, including a throw. Replacement
 * goes through a temporary file: permissions, data, sync, close, rename, folder sync. That order
 * matters, since renaming before the data is synced could leave the target's name on incomplete
 * data after a power cut. A failure up to the rename removes the temporary file and leaves the
 * target as it was.
 */
#include "plugincore/preset/PresetFileStorage.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/Path.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Preset::Storage {

namespace {

using FileIO = Util::Exception::FileIO;

[[noreturn]] void Fail(tinyxml2::XMLError error, const String& path, int code, int cError)
{
    const String message = String("%1: %2: %3")
                               .ArgCString(tinyxml2::XMLDocument::ErrorIDToName(error))
                               .Arg(path)
                               .ArgCString(std::strerror(cError));
    KV_THROW(FileIO(message, path, code, cError));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int Get() const { return fd_; }
    // Answers close's result; the descriptor is gone either way.
    bool Close()
    {
        // The member is cleared before closing, so the destructor can't close the same number
        // again after it may have been given to another file.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const char* data, size_t size)
{
    // One write may take only part of the data, so the loop moves on by what was accepted. A
    // signal that interrupts it before any byte is written leads to a retry.
    while (size != 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::vector<char> ReadWhole(const String& path, uint64_t maxBytes)
{
    const std::string native = Util::Path::ToNative(path).CStr();
    Descriptor file(::open(native.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        Fail(errno == ENOENT ? tinyxml2::XML_ERROR_FILE_NOT_FOUND : tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED, path,
             errno == ENOENT ? FileIO::FileNotFound : FileIO::OpenError, errno);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0)
        Fail(tinyxml2::XML_ERROR_FILE_READ_ERROR, path, FileIO::ReadError, errno);
    // Folders, pipes and devices are refused, because the reported size is only a dependable
    // length for regular files.
    if (!S_ISREG(status.st_mode))
        Fail(tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED, path, FileIO::OpenError, EINVAL);
    // A file of exactly maxBytes still passes.
    if (static_cast<uint64_t>(status.st_size) > maxBytes)
        Fail(tinyxml2::XML_ERROR_FILE_READ_ERROR, path, FileIO::ReadError, EFBIG);
    std::vector<char> data(static_cast<size_t>(status.st_size));
    size_t have = 0;
    while (have < data.size()) {
        const ssize_t got = ::read(file.Get(), data.data() + have, data.size() - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Fail(tinyxml2::XML_ERROR_FILE_READ_ERROR, path, FileIO::ReadError, errno);
        if (got == 0)
            break;
        have += static_cast<size_t>(got);
    }
    // If the file shrank after its size was taken, the unread tail is dropped: 60 bytes read out
    // of an expected 100 give a vector of 60.
    data.resize(have);
    return data;
}

void Replace(const String& path, const char* data, size_t size)
{
    const std::string native = Util::Path::ToNative(path).CStr();
    // "a/b.xml" gives "a", "/b.xml" gives "/" and "b.xml" gives ".", so the folder is never an
    // empty string.
    const size_t separator = native.find_last_of('/');
    const std::string folder = separator == std::string::npos ? std::string(".")
                               : separator == 0               ? std::string("/")
                                                              : native.substr(0, separator);
    // Beside the target because a rename can't cross file systems. The call writes the chosen name
    // over the X characters, so this string then holds the real name for the rename or the unlink.
    std::string temporary = native + ".saving-XXXXXX";
    Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.Get() < 0)
        Fail(tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED, path, FileIO::OpenError, errno);
    // The new file keeps the old one's permissions; a new one gets the usual 0644.
    struct stat status {};
    const mode_t mode = ::stat(native.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0644;
    bool ok = ::fchmod(file.Get(), mode) == 0 && WriteAll(file.Get(), data, size) && ::fsync(file.Get()) == 0;
    // Copied before the close below, which could overwrite errno.
    int error = errno;
    // Close stands first so that it runs even after an earlier failure; its own failure also
    // prevents the rename.
    ok = file.Close() && ok;
    if (ok && ::rename(temporary.c_str(), native.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        Fail(tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED, path, FileIO::WriteError, error ? error : EIO);
    }
    // Makes the rename itself durable. Its result is not reported, because the new file is already
    // in place.
    SyncFolder(folder);
}

} // namespace Preset::Storage
