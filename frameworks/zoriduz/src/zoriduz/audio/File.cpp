/*
 * Wraps one regular file behind a lock, with its own position and size instead of the
 * descriptor's. Reads and writes go through pread and pwrite and loop until every byte is moved.
 * Plain writes go to the end, while WriteAt writes at a given offset. Methods call each other with
 * the lock held, so it must be re-entrant.
 */
#include "zoriduz/audio/File.h"

#include "kvbase/util/io/Path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmar {

namespace {

void Report(int* error, int value)
{
    if (error)
        *error = value;
}

// open(2) flags of a flag word: read-only, read-write keeping, creating or
// truncating the contents, write-only truncating or appending.
int OpenFlagsFor(uint32_t flags)
{
    bool read = (flags & (File::OpenRead | File::OpenReadWrite)) != 0;
    const bool write = (flags & (File::OpenWrite | File::OpenReadWrite | File::OpenAppend)) != 0;
    if (!read && !write)
        read = true;
    // Without a read flag the contents go unless appending. OpenReadWrite alone keeps them, and
    // OpenTruncate clears them. The value has no effect in the read-only case.
    const bool truncate = (flags & (File::OpenRead | File::OpenReadWrite)) == 0 || (flags & File::OpenTruncate);
    const bool append = (flags & File::OpenAppend) != 0;

    int mode;
    if (read && !write)
        mode = O_RDONLY;
    else if (read)
        mode = O_RDWR | O_CREAT | (append && !truncate ? O_APPEND : truncate ? O_TRUNC : 0);
    else
        mode = O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
    // Non-blocking so that a FIFO or device cannot stall the open; such files are refused below.
    return mode | O_CLOEXEC | O_NONBLOCK;
}

} // namespace

// A failed open does not throw: the object exists but stays closed, and the caller learns of it
// through opened and error.
File::File(const String& path, bool* opened, uint32_t openFlags, int* error)
    : lock_(String("Velmar File %1").Arg(Util::Path::ToNative(path))), path_(path)
{
    const bool ok = Open(openFlags, error);
    if (opened)
        *opened = ok;
}

File::~File()
{
    Close();
}

bool File::Open(uint32_t openFlags, int* error)
{
    Atomic::ScopedLock hold(lock_);
    // Reopening drops the previous descriptor first, so a failed open leaves the file closed with
    // size and position 0.
    Close();
    position_ = 0;
    size_ = 0;
    append_ = (openFlags & OpenAppend) != 0;

    const String native = Util::Path::ToNative(path_);
    if (native.IsEmpty()) {
        Report(error, ENOENT);
        return false;
    }
    const int fd = ::open(native.CStr(), OpenFlagsFor(openFlags), 0644);
    if (fd < 0) {
        Report(error, errno);
        return false;
    }
    struct stat info {};
    const bool stated = ::fstat(fd, &info) == 0;
    if (!stated || !S_ISREG(info.st_mode)) {
        // errno is saved before close, which may overwrite it.
        const int failure = !stated ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        Report(error, failure);
        return false;
    }
    // Reads of a regular file never wait; writes should block normally.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    size_ = static_cast<uint64_t>(info.st_size);
    position_ = append_ ? size_ : 0;
    return true;
}

// Only sets the number, with no system call, so a position past the end is accepted and shows up
// as a failed read later. Seeking to the current position succeeds even on a closed file.
bool File::Seek(uint64_t position)
{
    Atomic::ScopedLock hold(lock_);
    if (position == position_)
        return true;
    if (fd_ < 0)
        return false;
    position_ = position;
    return true;
}

bool File::Read(std::size_t count, void* destination, const uint64_t* position, int* error)
{
    if (count == 0)
        return true;
    Atomic::ScopedLock hold(lock_);
    if (fd_ < 0 || !destination) {
        Report(error, EBADF);
        return false;
    }
    if (position)
        Seek(*position);
    // The position moves only when every byte arrived.
    auto* out = static_cast<uint8_t*>(destination);
    std::size_t done = 0;
    // pread may deliver less than asked: for 100 bytes it can return 60, and the next round asks
    // for 40 at position + 60. An interrupted call is simply repeated.
    while (done < count) {
        const uint64_t at = position_ + done;
        // off_t is signed, so a larger position would turn negative in the cast.
        if (at > static_cast<uint64_t>(INT64_MAX)) {
            Report(error, EINVAL);
            return false;
        }
        const ssize_t got = ::pread(fd_, out + done, count - done, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            Report(error, errno);
            return false;
        }
        if (got == 0) {
            // The end of the file came first: a failure without an errno.
            Report(error, 0);
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    position_ += count;
    return true;
}

// Expects the lock to be held and the descriptor and source to be checked by the caller.
bool File::WriteAllAt(const void* source, std::size_t count, uint64_t position, int* error)
{
    const auto* in = static_cast<const uint8_t*>(source);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = ::pwrite(fd_, in + done, count - done, static_cast<off_t>(position + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            Report(error, put < 0 ? errno : EIO);
            // Part of the data may have arrived, so position and size count the bytes that were
            // written: a failure after 60 of 100 bytes moves them by 60, not 100.
            position_ = position + done;
            if (position_ > size_)
                size_ = position_;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    position_ = position + count;
    // The size only grows here; overwriting inside the file leaves it alone.
    if (position_ > size_)
        size_ = position_;
    return true;
}

bool File::WriteLocked(std::size_t count, const void* source, int* error)
{
    if (count == 0)
        return true;
    if (fd_ < 0 || !source) {
        Report(error, EBADF);
        return false;
    }
    // Every plain write lands at the end, whatever was read or sought before.
    position_ = size_;
    return WriteAllAt(source, count, position_, error);
}

bool File::Write(std::size_t count, const void* source, int* error)
{
    Atomic::ScopedLock hold(lock_);
    return WriteLocked(count, source, error);
}

bool File::WriteAt(Span source, uint64_t position, int* error)
{
    if (source.count == 0)
        return true;
    Atomic::ScopedLock hold(lock_);
    // Refused in append mode, because Linux then lets pwrite add to the end whatever the offset
    // says.
    if (fd_ < 0 || !source.data || append_) {
        Report(error, fd_ < 0 ? EBADF : EINVAL);
        return false;
    }
    return WriteAllAt(source.data, source.count, position, error);
}

// The offset is read under the same lock as the write, so no other writer through this object can
// get in between. It is reported even when the write fails.
bool File::Append(std::size_t count, const void* source, uint64_t* offset, int* error)
{
    Atomic::ScopedLock hold(lock_);
    if (offset)
        *offset = size_;
    position_ = size_;
    return WriteLocked(count, source, error);
}

bool File::Extend(uint64_t count, uint64_t* oldSize)
{
    Atomic::ScopedLock hold(lock_);
    if (oldSize)
        *oldSize = size_;
    // Compared by subtraction, since size_ + count could overflow.
    if (count > static_cast<uint64_t>(INT64_MAX) - size_)
        return false;
    return SetSize(size_ + count);
}

// Growing fills the new part with zeros. The position is not moved, so after shrinking it may lie
// past the end.
bool File::SetSize(uint64_t size)
{
    Atomic::ScopedLock hold(lock_);
    if (fd_ < 0 || size > static_cast<uint64_t>(INT64_MAX))
        return false;
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
        return false;
    size_ = size;
    return true;
}

bool File::Close()
{
    Atomic::ScopedLock hold(lock_);
    if (fd_ < 0)
        return true;
    const int result = ::close(fd_);
    // Forgotten even when close reports an error, because the number may already belong to another
    // file and must not be closed twice. Size and position keep their last values.
    fd_ = -1;
    return result == 0;
}

String File::GetPath() const
{
    Atomic::ScopedLock hold(lock_);
    return path_;
}

uint64_t File::GetSize() const
{
    Atomic::ScopedLock hold(lock_);
    return size_;
}

uint64_t File::GetPosition() const
{
    Atomic::ScopedLock hold(lock_);
    return position_;
}

bool File::IsOpen() const
{
    Atomic::ScopedLock hold(lock_);
    return fd_ >= 0;
}

} // namespace Velmar
