/*
 * Gives a path a C-library stream on top of a POSIX descriptor and turns incomplete operations
 * into FileIO exceptions. Open translates the flag word through BuildMode, opens the descriptor
 * itself and wraps it; stream_, openFlags_ and open_ are then set together and reset together by
 * Close. Read, Write and Seek need that open stream, while GetSize also works by path alone.
 * GetBytesRemaining joins GetSize and Tell, and ReadRemaining sizes its buffer from the result.
 * The static functions need no File object; Move renames and falls back to a synced copy between
 * file systems.
 */
#include "kvbase/util/io/File.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/Path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

// Positions and sizes pass through off_t in Seek, Tell and GetSize; a 32-bit off_t would cut them
// off past 2 GiB, so such a build is refused.
static_assert(sizeof(off_t) == 8, "files need 64-bit offsets");

namespace Util {

namespace {

using Exception::FileIO;

std::string NativeOf(const String& path)
{
    // ToNative keeps an empty path empty instead of turning it into "/", so the system calls below
    // fail on it rather than act on the root.
    String native = Path::ToNative(path);
    return native.IsEmpty() ? std::string() : std::string(native.Data(), native.Length());
}

// OpenTruncate or OpenCreateNew alone does not count as writing, so BuildMode treats such a word
// as read-only.
bool IsWriting(uint32_t openFlags)
{
    return (openFlags & (File::OpenWrite | File::OpenReadWrite | File::OpenAppend)) != 0;
}

// Writes all of count bytes, retrying after interruptions.
bool WriteAll(int fd, const char* data, std::size_t count)
{
    while (count > 0) {
        ssize_t written = ::write(fd, data, count);
        if (written < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure too; otherwise the loop could spin without progress.
        if (written <= 0)
            return false;
        // write may take only part of the data, so the next round starts behind what was taken.
        data += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// Syncing a file does not cover its name, which lives in the folder; the folder needs an fsync of
// its own. This is best effort: a folder that cannot be opened or synced is passed over silently.
void SyncFolderOf(const std::string& file)
{
    std::size_t separator = file.find_last_of('/');
    // "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
    std::string folder = separator == std::string::npos ? std::string(".")
                         : separator == 0               ? std::string("/")
                                                        : file.substr(0, separator);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The copy half of a move between file systems: a regular file is copied next
// to its target, synced and renamed over it, so an existing target is either
// replaced whole or kept. errno tells why it failed.
bool CopyAcross(const std::string& from, const std::string& to)
{
    int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    struct stat status {};
    if (::fstat(source, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(source);
        // Reports the same error the failed rename gave, so for a folder or device Move throws as
        // if no copy had been tried.
        errno = EXDEV;
        return false;
    }
    // The temporary name lies in the target's folder, because the final rename must stay within
    // one file system. mkostemp overwrites the six X characters in place.
    std::string temporary = to + ".moving-XXXXXX";
    int target = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (target < 0) {
        int error = errno;
        ::close(source);
        errno = error;
        return false;
    }
    // mkostemp creates the file with owner-only access, so the source's permission bits are
    // carried over; the mask drops the file type bits of st_mode.
    bool ok = ::fchmod(target, status.st_mode & 07777) == 0;
    char buffer[64 * 1024];
    while (ok) {
        ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // 0 is the end of the source and the only good way out of the loop; a negative result
            // is a read error.
            ok = got == 0;
            break;
        }
        ok = WriteAll(target, buffer, static_cast<std::size_t>(got));
    }
    // The data must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file.
    ok = ok && ::fsync(target) == 0;
    int error = errno;
    // close stands on the left so that it runs even when ok is already false; its failure still
    // counts, since it can report a late write error.
    ok = (::close(target) == 0) && ok;
    if (ok)
        ok = ::rename(temporary.c_str(), to.c_str()) == 0;
    // A failed close or rename has set errno anew; the value saved before the close is the
    // fallback.
    if (!ok)
        error = errno ? errno : error;
    ::close(source);
    if (!ok) {
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    // The copy is in place; a source that cannot be removed leaves two copies, not none.
    if (::unlink(from.c_str()) != 0)
        return false;
    return true;
}

} // namespace

// Flag words without a writing flag open read-only, even with OpenTruncate. For example, OpenRead
// | OpenWrite (6) gives O_RDWR and "r+b" and needs an existing file, OpenReadWrite (8) gives the
// same text but adds O_CREAT, and OpenWrite alone (4) creates or empties the file.
File::Mode File::BuildMode(uint32_t openFlags)
{
    const bool writing = IsWriting(openFlags);
    const bool reading = (openFlags & (OpenRead | OpenReadWrite)) != 0 || !writing;
    // Only an explicit OpenTruncate empties a file opened for reading and writing.
    const bool truncating = (openFlags & OpenTruncate) != 0;
    const bool appending = (openFlags & OpenAppend) != 0;

    // Rows of the mode table; the first that applies wins.
    enum Row { ReadOnly, ReadWriteTruncate, ReadAppend, ReadWrite, Append, WriteOnly };
    // The row is also the index into kTexts, so the enum and the table must keep the same order.
    Row row;
    int flags;
    if (reading && !writing) {
        row = ReadOnly;
        flags = O_RDONLY;
    } else if (reading && truncating) {
        row = ReadWriteTruncate;
        flags = O_RDWR | O_CREAT | O_TRUNC;
    } else if (reading && appending) {
        row = ReadAppend;
        flags = O_RDWR | O_APPEND | O_CREAT;
    } else if (reading) {
        row = ReadWrite;
        // Without OpenRead the caller did not ask for an existing file.
        flags = O_RDWR | ((openFlags & OpenRead) ? 0 : O_CREAT);
    } else if (appending) {
        row = Append;
        flags = O_WRONLY | O_APPEND | O_CREAT;
    } else {
        row = WriteOnly;
        flags = O_WRONLY | O_CREAT | O_TRUNC;
    }
    // O_EXCL makes the open fail when the name exists already, and it is defined only together
    // with O_CREAT, which the read-only and existing-file rows lack.
    if (openFlags & OpenCreateNew)
        flags |= O_CREAT | O_EXCL;

    static const char* const kTexts[][2] = {
        {"rb", "rt"}, {"w+b", "w+t"}, {"a+b", "a+t"}, {"r+b", "r+t"}, {"ab", "at"}, {"wb", "wt"},
    };
    // The text points into a static table, so a Mode may outlive this call.
    return Mode {kTexts[row][(openFlags & OpenText) ? 1 : 0], flags};
}

File::File(const String& path) : path_(path)
{
}

// A destructor must not throw, so the result of fclose is dropped. A writer that has to know
// whether its buffered bytes got out calls Close first.
File::~File()
{
    if (stream_)
        std::fclose(stream_);
}

void File::Open(uint32_t openFlags)
{
    // Reopening closes the old stream first; if that Close throws, the File is left closed and
    // nothing new is opened.
    if (stream_)
        Close();
    const Mode mode = BuildMode(openFlags);
    const std::string native = NativeOf(path_);

    // The descriptor is opened directly because no fopen mode says "read and write, create if
    // missing, keep the contents". The umask narrows 0666, and O_CLOEXEC keeps the descriptor out
    // of programs started by exec.
    int fd = ::open(native.c_str(), mode.flags | O_CLOEXEC, 0666);
    std::FILE* stream = nullptr;
    if (fd >= 0) {
        // A folder opens on this system; it is not a file.
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
            // The stream stays null, so a folder takes the same error path as a failed open.
            errno = EISDIR;
        } else {
            // 't' is not a standard mode character, so "r+t" becomes "r+". The truncation has
            // already been done by open; fdopen does not repeat it.
            std::string text = mode.text;
            text.erase(std::remove(text.begin(), text.end(), 't'), text.end());
            stream = ::fdopen(fd, text.c_str());
        }
    }
    if (!stream) {
        // Saved before the close below, which may change errno.
        int error = errno;
        if (fd >= 0)
            ::close(fd);
        errno = error;
        KV_THROW(FileIO(String("Error opening file"), path_, FileIO::OpenError, error));
    }
    // The members change only after everything has succeeded, so a failed Open leaves the File
    // closed.
    stream_ = stream;
    openFlags_ = openFlags;
    open_ = true;
}

// Calling this on a closed File does nothing. fclose flushes, so a write error that Write could
// not see may first show up here.
void File::Close()
{
    if (!stream_)
        return;
    int result = std::fclose(stream_);
    int error = errno;
    // fclose gives up the stream even when it fails, so the state is reset before the throw and
    // the pointer is never closed twice.
    stream_ = nullptr;
    openFlags_ = 0;
    open_ = false;
    if (result != 0)
        KV_THROW(FileIO(String("Close failed"), path_, FileIO::CloseError, error));
}

void File::Seek(int64_t position)
{
    if (!stream_)
        KV_THROW(FileIO(String("Attempt to seek to %1 when not open").ArgUInt64(static_cast<uint64_t>(position)), path_,
                        FileIO::UnexpectedError, 0));
    // The position counts from the start of the file. A successful seek also clears the
    // end-of-file indicator and is what C requires between reading and writing on one stream.
    if (::fseeko(stream_, static_cast<off_t>(position), SEEK_SET) != 0) {
        int error = errno;
        KV_THROW(FileIO(String("Seek to %1 failed").ArgUInt64(static_cast<uint64_t>(position)), path_,
                        FileIO::UnexpectedError, error));
    }
}

checked_value<int64_t> File::Tell() const
{
    if (!stream_)
        return {};
    off_t position = ::ftello(stream_);
    if (position < 0)
        return {};
    return static_cast<int64_t>(position);
}

bool File::IsAtEnd() const
{
    return open_ && stream_ && std::feof(stream_) != 0;
}

// Delivers all count bytes or throws; after a throw the buffer may hold part of them. A zero count
// or null buffer returns before the open check.
void File::Read(void* buffer, std::size_t count)
{
    if (count == 0 || !buffer)
        return;
    if (!stream_)
        KV_THROW(
            FileIO(String("Attempt to read %1 bytes when not open").ArgUInt64(count), path_, FileIO::ReadError, 0));
    // Reaching the end of the file does not set errno, so an error code of 0 in the exception
    // points to a short file instead of a failed read.
    errno = 0;
    if (openFlags_ & OpenText) {
        // The position is what counts: line-end translation may deliver fewer bytes.
        off_t before = ::ftello(stream_);
        std::size_t got = std::fread(buffer, 1, count, stream_);
        int error = errno;
        off_t after = ::ftello(stream_);
        uint64_t advance = static_cast<uint64_t>(after - before);
        if (before < 0 || after < 0 || advance != count)
            KV_THROW(FileIO(String("Attempt to read %1 bytes, only read %2 bytes").ArgUInt64(count).ArgUInt64(advance),
                            path_, FileIO::ReadError, error));
        // The position moved by the full count but fewer bytes arrived, so the rest of the buffer
        // is zeroed and holds no stale data.
        if (got < count)
            std::memset(static_cast<char*>(buffer) + got, 0, count - got);
        return;
    }
    std::size_t got = std::fread(buffer, 1, count, stream_);
    if (got < count) {
        int error = errno;
        KV_THROW(FileIO(String("Attempt to read %1 bytes, only read %2 bytes").ArgUInt64(count).ArgUInt64(got), path_,
                        FileIO::ReadError, error));
    }
}

void File::Write(const void* buffer, std::size_t count)
{
    if (count == 0 || !buffer)
        return;
    if (!stream_)
        KV_THROW(
            FileIO(String("Attempt to write %1 bytes when not open").ArgUInt64(count), path_, FileIO::WriteError, 0));
    errno = 0;
    // Success means that the stream took the bytes; they may still be in its buffer until a flush
    // or Close.
    std::size_t written = std::fwrite(buffer, 1, count, stream_);
    if (written < count) {
        int error = errno;
        KV_THROW(FileIO(String("Attempt to write %1 bytes, only wrote %2 bytes").ArgUInt64(count).ArgUInt64(written),
                        path_, FileIO::WriteError, error));
    }
}

checked_value<uint64_t> File::GetSize() const
{
    if (path_.IsEmpty())
        return {};
    struct stat status {};
    if (stream_) {
        // Bytes still in the library's buffer belong to the file too.
        if (IsWriting(openFlags_))
            std::fflush(stream_);
        // An open file is measured through its descriptor, so the answer stays right even if its
        // path has been renamed or removed meanwhile.
        if (::fstat(::fileno(stream_), &status) != 0)
            return {};
    } else if (::stat(NativeOf(path_).c_str(), &status) != 0) {
        return {};
    }
    return static_cast<uint64_t>(status.st_size);
}

checked_value<uint64_t> File::GetBytesRemaining() const
{
    if (path_.IsEmpty() || !open_)
        return {};
    auto size = GetSize();
    auto position = Tell();
    if (!size || !position)
        return {};
    uint64_t at = static_cast<uint64_t>(*position);
    // A seek may go past the end, where the unsigned subtraction would wrap. Size 100 at position
    // 30 gives 70; at position 120 it gives 0.
    return at >= *size ? uint64_t(0) : *size - at;
}

std::vector<uint8_t> File::ReadRemaining()
{
    auto remaining = GetBytesRemaining();
    if (!remaining)
        KV_THROW(FileIO(String("Could not get the number of bytes remaining"), path_, FileIO::ReadError, 0));
    std::vector<uint8_t> bytes(static_cast<std::size_t>(*remaining));
    // At the end of the file the result is an empty vector. Should the file shrink after it was
    // measured, Read throws.
    if (!bytes.empty())
        Read(bytes.data(), bytes.size());
    return bytes;
}

void File::Remove(bool throwOnFailure)
{
    if (stream_) {
        try {
            // With throwOnFailure a failed Close ends the call and the file stays; without it the
            // removal goes ahead.
            Close();
        } catch (const FileIO&) {
            if (throwOnFailure)
                throw;
        }
    }
    // unlink comes first in the condition so that it runs in either case; the flag decides only
    // about the report.
    if (::unlink(NativeOf(path_).c_str()) != 0 && throwOnFailure) {
        int error = errno;
        KV_THROW(FileIO(String("Remove failed"), path_, FileIO::RemoveError, error));
    }
}

// Failure is reported by exception only, so the result is true whenever there is one. An existing
// target is replaced. A throw can also mean that a copy between file systems was completed but its
// source could not be removed.
bool File::Move(const String& from, const String& to)
{
    const std::string source = NativeOf(from);
    const std::string target = NativeOf(to);
    bool moved = ::rename(source.c_str(), target.c_str()) == 0;
    if (!moved && errno == EXDEV)
        moved = CopyAcross(source, target);
    if (!moved) {
        int error = errno;
        KV_THROW(FileIO(String("MoveFileEx failed"), from, FileIO::RenameError, error));
    }
    // Written through: the new name is on disk when this returns.
    SyncFolderOf(target);
    return true;
}

bool File::Exists(const String& path)
{
    // access follows links, so a dangling link does not exist here, while a folder does.
    return ::access(NativeOf(path).c_str(), F_OK) == 0;
}

bool File::IsReadable(const String& path)
{
    return ::access(NativeOf(path).c_str(), R_OK) == 0;
}

bool File::IsWritable(const String& path)
{
    return ::access(NativeOf(path).c_str(), W_OK) == 0;
}

File::FileTimes File::GetModificationTime(const String& path)
{
    struct stat status {};
    // stat follows links and needs no open stream, so folders have times here too.
    if (::stat(NativeOf(path).c_str(), &status) != 0)
        KV_THROW(FileIO(String("Error getting file time"), path, FileIO::UnexpectedError, 0));
    return FileTimes {static_cast<uint32_t>(status.st_atim.tv_sec), static_cast<uint32_t>(status.st_mtim.tv_sec)};
}

} // namespace Util
