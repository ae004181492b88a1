// The single-precision planner's wisdom, kept in the user's cache and shared by processes.
#include "platform/fft/Wisdom.h"

#include <fftw3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace Platform::FFT::Detail {

namespace {

// Far above what FFTW writes for every order we plan; anything larger is not ours.
constexpr off_t kMaxWisdomBytes = 4 << 20;

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool ReadText(const std::string& path, std::string& text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxWisdomBytes;
    if (ok) {
        text.resize(size_t(info.st_size));
        size_t done = 0;
        while (ok && done < text.size()) {
            const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            ok = got > 0;
            done += ok ? size_t(got) : 0;
        }
    }
    ::close(fd);
    return ok;
}

// FFTW's importer aborts the process on some damaged wisdom that still parses (flags too
// large for its fields), so FFTW only sees text that is intact as we wrote it: the file opens
// with a line of our own giving the length and checksum of the wisdom that follows.
constexpr const char* kHeader = "vesk-fftw-wisdom";

uint64_t Checksum(const char* text, size_t size)
{
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ uint8_t(text[i])) * 1099511628211ull;
    return hash;
}

std::string HeaderFor(const char* text, size_t size)
{
    char line[80];
    std::snprintf(line, sizeof line, "%s %zu %016llx\n", kHeader, size,
                  static_cast<unsigned long long>(Checksum(text, size)));
    return line;
}

// The wisdom behind a header that matches it; empty otherwise.
std::string IntactWisdom(const std::string& file)
{
    const size_t end = file.find('\n');
    if (end == std::string::npos || end > 79)
        return {};
    const size_t size = file.size() - end - 1;
    const char* wisdom = file.data() + end + 1;
    if (file.compare(0, end + 1, HeaderFor(wisdom, size)) != 0 || size == 0 ||
        std::char_traits<char>::find(wisdom, size, '\0') != nullptr)
        return {};
    return std::string(wisdom, size);
}

// The planner holds the file's wisdom afterwards, or none when the file cannot be read,
// is damaged or does not parse.
bool ImportFile(const std::string& path)
{
    fftwf_forget_wisdom();
    std::string file;
    if (!ReadText(path, file))
        return false;
    const std::string wisdom = IntactWisdom(file);
    if (!wisdom.empty() && fftwf_import_wisdom_from_string(wisdom.c_str()))
        return true;
    fftwf_forget_wisdom();
    return false;
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= size_t(put);
    }
    return true;
}

// A file beside the wisdom's, for its owner alone; closed and removed unless Commit
// renames it over the wisdom's, so that a reader sees the old file or the new one whole.
class Replacement {
public:
    explicit Replacement(const std::string& path) : path_(path), temporary_(path + ".XXXXXX")
    {
        // Only a regular file (or none) is replaced: never measure for a place we cannot keep.
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            return;
        fd_ = ::mkstemp(temporary_.data());
    }
    ~Replacement()
    {
        if (fd_ >= 0) {
            ::close(fd_);
            ::unlink(temporary_.c_str());
        }
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

    // What the planner knows now.
    bool Commit()
    {
        std::unique_ptr<char, decltype(&std::free)> text(fftwf_export_wisdom_to_string(), &std::free);
        if (!text || fd_ < 0)
            return false;
        const size_t size = std::char_traits<char>::length(text.get());
        const std::string header = HeaderFor(text.get(), size);
        bool ok = WriteAll(fd_, header.data(), header.size()) && WriteAll(fd_, text.get(), size) && ::fsync(fd_) == 0;
        ok = ::close(fd_) == 0 && ok;
        fd_ = -1;
        ok = ok && ::rename(temporary_.c_str(), path_.c_str()) == 0;
        if (!ok)
            ::unlink(temporary_.c_str());
        return ok;
    }

private:
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
};

// Another process measures for a few seconds at most; one that stopped while holding the
// lock (a host halted in a debugger) must not stall every other process for good.
constexpr auto kLockWait = std::chrono::seconds(60);

bool LockWithin(int fd, std::chrono::steady_clock::duration wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The folders above the file, made for its owner alone where missing.
void MakeParentFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
}

} // namespace

std::string WisdomPath()
{
    const std::string named = Environment("VESK_FFT_WISDOM");
    if (!named.empty())
        return named;
    std::string base = Environment("XDG_CACHE_HOME");
    if (base.empty() || base.front() != '/') {
        const std::string home = Environment("HOME");
        if (home.empty() || home.front() != '/')
            return {};
        base = home + "/.cache";
    }
    return base + "/Tolvane/fftw3f.wisdom";
}

bool LoadOrMeasureWisdom(const std::string& path, const std::function<bool()>& complete,
                         const std::function<void()>& measure)
{
    if (path.empty()) {
        fftwf_forget_wisdom();
        return false;
    }
    if (ImportFile(path) && complete())
        return true;
    MakeParentFolders(path);
    const int lock = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) {
        ImportFile(path);
        return false;
    }
    bool ok = LockWithin(lock, kLockWait);
    if (ok && !(ImportFile(path) && complete())) {
        // Nobody measured while we waited: this process does, for all that come after it.
        Replacement replacement(path);
        ok = replacement.IsOpen();
        if (ok) {
            measure();
            // The planner's table after measuring holds what the file does, but not laid out as
            // an import lays it out, and where two entries fit one problem the layout decides
            // between them: this process plans from the file as the others do.
            ok = complete() && replacement.Commit() && ImportFile(path) && complete();
        }
    }
    if (!ok)
        ImportFile(path);
    ::close(lock);
    return ok;
}

} // namespace Platform::FFT::Detail
