/*
 * Checks File on a POSIX system with real files: open flags, reading, writing, positions, removal,
 * moves, access tests and times. Most tests build their files in a ScratchFolder, act through File
 * and then look at the disk or at a second File object. Expected failures go through ExpectFileIO,
 * which compares message, path, code and C error. Tests for leaked descriptors compare snapshots
 * from OpenDescriptors, so nothing else in the process may open or close files in between. The
 * last test covers OperationStatus, which needs no file.
 */
#include "kvbase/util/io/File.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/OperationStatus.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace {

using FileTestSupport::ReadFileBytes;
using FileTestSupport::ScratchFolder;
using FileTestSupport::WriteFileBytes;
using Util::File;
using Util::Exception::FileIO;

// Lists the descriptor numbers open in this process, using the Linux folder /proc/self/fd. The
// iterator has that folder open while it runs, so its own descriptor is in the set too. Snapshots
// taken before and after are therefore equal when the same numbers are free both times.
std::set<int> OpenDescriptors()
{
    std::set<int> fds;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        fds.insert(std::stoi(entry.path().filename().string()));
    return fds;
}

// Runs the call, expects a FileIO and checks its fields.
void ExpectFileIO(const std::function<void()>& call, const char* message, const String& path, int code, int cError)
{
    try {
        call();
        ADD_FAILURE() << "no FileIO for " << message;
    } catch (const FileIO& e) {
        EXPECT_EQ(e.Message(), message);
        EXPECT_EQ(e.Path(), path) << message;
        EXPECT_EQ(e.Code(), code) << message;
        EXPECT_EQ(e.CError(), cError) << message;
        EXPECT_TRUE(e.SourceFile().EndsWith(String("File.cpp"))) << e.SourceFile();
        EXPECT_GT(e.Line(), 0);
    }
}

TEST(FileTest, BuildModeTable)
{
    // One row gives the File flags, the mode text in the style of fopen and the matching flags of
    // the open call.
    struct Case {
        uint32_t flags;
        const char* text;
        int lowLevel;
    };
    // No flags at all means reading. OpenReadWrite alone creates a missing file, but adding
    // OpenRead takes O_CREAT away, so the file must exist. OpenCreateNew adds O_CREAT and O_EXCL,
    // even for reading. OpenWrite alone truncates with or without OpenTruncate.
    const Case cases[] = {
        {File::OpenRead, "rb", O_RDONLY},
        {File::OpenRead | File::OpenBinary, "rb", O_RDONLY},
        {0, "rb", O_RDONLY},
        {File::OpenWrite, "wb", O_WRONLY | O_CREAT | O_TRUNC},
        {File::OpenWrite | File::OpenTruncate, "wb", O_WRONLY | O_CREAT | O_TRUNC},
        // Read and write never truncates unless asked to.
        {File::OpenReadWrite, "r+b", O_RDWR | O_CREAT},
        {File::OpenRead | File::OpenReadWrite, "r+b", O_RDWR},
        {File::OpenRead | File::OpenWrite, "r+b", O_RDWR},
        {File::OpenReadWrite | File::OpenTruncate, "w+b", O_RDWR | O_CREAT | O_TRUNC},
        {File::OpenReadWrite | File::OpenAppend, "a+b", O_RDWR | O_APPEND | O_CREAT},
        {File::OpenAppend, "ab", O_WRONLY | O_APPEND | O_CREAT},
        {File::OpenRead | File::OpenText, "rt", O_RDONLY},
        {File::OpenWrite | File::OpenCreateNew, "wb", O_WRONLY | O_CREAT | O_TRUNC | O_EXCL},
        {File::OpenRead | File::OpenCreateNew, "rb", O_RDONLY | O_CREAT | O_EXCL},
    };
    for (const auto& c : cases) {
        File::Mode mode = File::BuildMode(c.flags);
        EXPECT_STREQ(mode.text, c.text) << "flags " << c.flags;
        EXPECT_EQ(mode.flags, c.lowLevel) << "flags " << c.flags;
    }
}

TEST(FileTest, ReadWriteOpenKeepsTheContents)
{
    ScratchFolder scratch;
    const std::string path = scratch.Std("keep.bin");
    WriteFileBytes(path, "hello");
    {
        File file(String(path.c_str()));
        file.Open(File::OpenReadWrite);
        char got[5] = {};
        file.Read(got, 5);
        EXPECT_EQ(std::string(got, 5), "hello");
        // C streams need a seek between a read and a following write. This one also moves back to
        // the start, so "J" replaces the "h".
        file.Seek(0);
        file.Write("J", 1);
        file.Close();
    }
    EXPECT_EQ(ReadFileBytes(path), "Jello");

    File append(String(path.c_str()));
    append.Open(File::OpenReadWrite | File::OpenAppend);
    // No seek comes first: append mode puts the byte after the existing five.
    append.Write("!", 1);
    append.Close();
    EXPECT_EQ(ReadFileBytes(path), "Jello!");

    // Without OpenRead a missing file is created; with it the file must exist.
    File created(scratch.Str("new.bin"));
    created.Open(File::OpenReadWrite);
    EXPECT_TRUE(created.IsOpen());
    created.Close();
    EXPECT_TRUE(std::filesystem::exists(scratch.Std("new.bin")));
    File missing(scratch.Str("missing.bin"));
    ExpectFileIO([&] { missing.Open(File::OpenRead | File::OpenReadWrite); }, "Error opening file",
                 scratch.Str("missing.bin"), FileIO::OpenError, ENOENT);

    File truncated(String(path.c_str()));
    truncated.Open(File::OpenReadWrite | File::OpenTruncate);
    // Nothing was written, so the empty file is the work of the open alone.
    truncated.Close();
    EXPECT_EQ(ReadFileBytes(path), "");
}

TEST(FileTest, FailedOpensLeaveTheFileClosedWithNoDescriptor)
{
    ScratchFolder scratch;
    WriteFileBytes(scratch.Std("exists.bin"), "x");
    std::filesystem::create_directories(scratch.Std("folder"));
    struct Case {
        const char* name;
        uint32_t flags;
        int cError;
    };
    // Linux lets a folder be opened for reading, so in the EISDIR case a descriptor may already
    // exist when the open is refused. The comparison at the end catches it if it is left open.
    const Case cases[] = {
        {"missing.bin", File::OpenRead, ENOENT},
        {"exists.bin", File::OpenWrite | File::OpenCreateNew, EEXIST},
        {"folder", File::OpenRead, EISDIR},
        {"no/such/folder.bin", File::OpenWrite, ENOENT},
    };
    const auto before = OpenDescriptors();
    for (const auto& c : cases) {
        File file(scratch.Str(c.name));
        ExpectFileIO([&] { file.Open(c.flags); }, "Error opening file", scratch.Str(c.name), FileIO::OpenError,
                     c.cError);
        EXPECT_FALSE(file.IsOpen()) << c.name;
        EXPECT_EQ(file.GetOpenFlags(), 0u) << c.name;
        // A closed file has no position, so Tell returns an empty value and does not throw.
        EXPECT_FALSE(file.Tell()) << c.name;
    }
    // Compared once after all cases, so a leak in one of them is enough to fail.
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(FileTest, DescriptorIsClosedOnExec)
{
    ScratchFolder scratch;
    WriteFileBytes(scratch.Std("a.bin"), "x");
    const auto before = OpenDescriptors();
    File file(scratch.Str("a.bin"));
    file.Open(File::OpenRead);
    std::set<int> added;
    for (int fd : OpenDescriptors())
        if (!before.count(fd))
            added.insert(fd);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(::fcntl(*added.begin(), F_GETFD) & FD_CLOEXEC);
}

TEST(FileTest, OperationsOnAClosedFile)
{
    ScratchFolder scratch;
    const String path = scratch.Str("closed.bin");
    File file(path);
    char buffer[8] = {};
    // A count of zero or a null buffer makes the call return before it looks at whether the file
    // is open. That is why these calls do not throw, while the same calls with real sizes below
    // do.
    file.Read(buffer, 0);
    file.Read(nullptr, 5);
    file.Write(buffer, 0);
    // Closing a file that was never opened is allowed.
    file.Close();
    // A closed file is not at its end either, so a loop that runs until IsAtEnd would not stop on
    // it.
    EXPECT_FALSE(file.IsAtEnd());
    EXPECT_FALSE(file.Tell());
    EXPECT_FALSE(file.GetBytesRemaining());
    ExpectFileIO([&] { file.Read(buffer, 5); }, "Attempt to read 5 bytes when not open", path, FileIO::ReadError, 0);
    ExpectFileIO([&] { file.Write(buffer, 3); }, "Attempt to write 3 bytes when not open", path, FileIO::WriteError, 0);
    ExpectFileIO([&] { file.Seek(7); }, "Attempt to seek to 7 when not open", path, FileIO::UnexpectedError, 0);
    // ReadRemaining needs the remaining count first, and a closed file has none, so this message
    // differs from that of Read.
    ExpectFileIO([&] { file.ReadRemaining(); }, "Could not get the number of bytes remaining", path, FileIO::ReadError,
                 0);
}

TEST(FileTest, ShortReadThrowsWithTheCountRead)
{
    ScratchFolder scratch;
    const String path = scratch.Str("forty.bin");
    WriteFileBytes(FileTestSupport::Std(path), std::string(40, 'x'));
    File file(path);
    file.Open(File::OpenRead);
    char buffer[100];
    // A short read is an error, not a partial result: 40 of the 100 bytes arrive and the call
    // throws. The C error is 0 because reaching the end is not a system failure.
    ExpectFileIO([&] { file.Read(buffer, 100); }, "Attempt to read 100 bytes, only read 40 bytes", path,
                 FileIO::ReadError, 0);
    EXPECT_TRUE(file.IsAtEnd());
}

TEST(FileTest, TextModeReadsBytesAsTheyAre)
{
    ScratchFolder scratch;
    const String path = scratch.Str("lines.txt");
    WriteFileBytes(FileTestSupport::Std(path), "ab\r\ncd\r\n");
    File file(path);
    file.Open(File::OpenRead | File::OpenText);
    char buffer[8];
    // The file holds exactly 8 bytes, with each line end stored as two. If text mode folded them
    // into one, only 6 would arrive and this read would throw.
    file.Read(buffer, 8);
    EXPECT_EQ(std::string(buffer, 8), "ab\r\ncd\r\n");
    ExpectFileIO([&] { file.Read(buffer, 2); }, "Attempt to read 2 bytes, only read 0 bytes", path, FileIO::ReadError,
                 0);
}

TEST(FileTest, PositionsAndSizes)
{
    ScratchFolder scratch;
    const String path = scratch.Str("sizes.bin");
    // A missing file and a null path both give an empty value instead of an exception.
    EXPECT_FALSE(File(path).GetSize());
    EXPECT_FALSE(File(String()).GetSize());

    File file(path);
    file.Open(File::OpenReadWrite | File::OpenTruncate);
    file.Write("0123456789", 10);
    // Bytes still buffered by the library count.
    EXPECT_EQ(file.GetSize(), checked_value<uint64_t>(10));
    EXPECT_EQ(file.Tell(), checked_value<int64_t>(10));
    file.Seek(4);
    // Ten bytes written less the position 4 leaves 6.
    EXPECT_EQ(file.GetBytesRemaining(), checked_value<uint64_t>(6));
    EXPECT_EQ(file.ReadRemaining(), (std::vector<uint8_t> {'4', '5', '6', '7', '8', '9'}));
    // At the end there is nothing left to read, which gives an empty vector and no error.
    EXPECT_TRUE(file.ReadRemaining().empty());
    file.Seek(50);
    // The position 50 lies beyond the size 10, so the remainder is held at 0 and not computed as
    // 10 - 50.
    EXPECT_EQ(file.GetBytesRemaining(), checked_value<uint64_t>(0));
    try {
        file.Seek(-1);
        ADD_FAILURE();
    } catch (const FileIO& e) {
        // The offset is printed as unsigned, so -1 appears as 2 to the power of 64 less 1.
        EXPECT_EQ(e.Message(), "Seek to 18446744073709551615 failed");
        EXPECT_EQ(e.CError(), EINVAL);
    }
    file.Close();
    // A File that is not open finds its size through the path.
    EXPECT_EQ(File(path).GetSize(), checked_value<uint64_t>(10));
}

TEST(FileTest, SixtyFourBitOffsets)
{
    ScratchFolder scratch;
    const String path = scratch.Str("sparse.bin");
    // The value is 5368709123. Cut to 32 bits it would become 1073741827, so an offset narrowed
    // along the way gives a wrong position or size.
    const int64_t far = (int64_t(5) << 30) + 3; // past 4 GiB, sparse
    File file(path);
    file.Open(File::OpenWrite);
    // Seeking past the end and writing one byte leaves a hole before it, so the file takes little
    // disk space while its size is far + 1.
    file.Seek(far);
    file.Write("z", 1);
    EXPECT_EQ(file.Tell(), checked_value<int64_t>(far + 1));
    file.Close();
    EXPECT_EQ(File(path).GetSize(), checked_value<uint64_t>(uint64_t(far) + 1));

    // The same object can be opened again after Close, here in another mode.
    file.Open(File::OpenRead);
    file.Seek(far);
    char got = 0;
    file.Read(&got, 1);
    EXPECT_EQ(got, 'z');
}

TEST(FileTest, ReopeningClosesTheFirstStream)
{
    ScratchFolder scratch;
    const String path = scratch.Str("twice.bin");
    WriteFileBytes(FileTestSupport::Std(path), "abc");
    const auto before = OpenDescriptors();
    File file(path);
    file.Open(File::OpenRead);
    file.Open(File::OpenRead);
    // The count grows by one, not two, so the second Open has released the first stream.
    EXPECT_EQ(OpenDescriptors().size(), before.size() + 1);
    file.Close();
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(FileTest, Remove)
{
    ScratchFolder scratch;
    const String path = scratch.Str("gone.bin");
    File file(path);
    file.Open(File::OpenWrite);
    // Removing an open file closes it as well, as the next check shows.
    file.Remove(true);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(File::Exists(path));
    // The argument decides what a missing file means: false passes quietly, true throws with
    // ENOENT.
    file.Remove(false);
    ExpectFileIO([&] { file.Remove(true); }, "Remove failed", path, FileIO::RemoveError, ENOENT);
}

TEST(FileTest, MoveRenamesAndReplaces)
{
    ScratchFolder scratch;
    const String from = scratch.Str("from.bin");
    const String to = scratch.Str("to.bin");
    WriteFileBytes(FileTestSupport::Std(from), "new");
    WriteFileBytes(FileTestSupport::Std(to), "old");
    // The target exists already and is replaced without an error.
    EXPECT_TRUE(File::Move(from, to));
    EXPECT_FALSE(File::Exists(from));
    EXPECT_EQ(ReadFileBytes(FileTestSupport::Std(to)), "new");
    // The source went away with the first move. The error carries the source path, not the target.
    ExpectFileIO([&] { File::Move(from, to); }, "MoveFileEx failed", from, FileIO::RenameError, ENOENT);
}

TEST(FileTest, MoveAcrossFileSystemsCopies)
{
    ScratchFolder scratch;
    struct stat scratchStatus {
    }, shmStatus {};
    // The copy is needed only between two devices, so the test is skipped when /dev/shm is absent
    // or lies on the same one as the scratch folder.
    if (::stat(scratch.Std().c_str(), &scratchStatus) != 0 || ::stat("/dev/shm", &shmStatus) != 0 ||
        scratchStatus.st_dev == shmStatus.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    // The process number keeps test runs at the same time from using the same file.
    const std::string other = "/dev/shm/FileTest-move-" + std::to_string(::getpid());
    WriteFileBytes(other, "across");
    ::chmod(other.c_str(), 0640);
    const String to = scratch.Str("arrived.bin");
    WriteFileBytes(FileTestSupport::Std(to), "replaced");
    // A rename cannot cross file systems, so the contents have to be copied and the source
    // deleted.
    EXPECT_TRUE(File::Move(String(other.c_str()), to));
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_EQ(ReadFileBytes(FileTestSupport::Std(to)), "across");
    struct stat moved {};
    ASSERT_EQ(::stat(FileTestSupport::Std(to).c_str(), &moved), 0);
    // The mask drops the file type bits and keeps the permissions. The moved file must carry the
    // source's 0640, not the mode of the file it replaced.
    EXPECT_EQ(moved.st_mode & 07777, 0640u);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Get()))
        left.push_back(entry.path().filename().string());
    // The target is the only entry, so the copy leaves no helper file behind.
    EXPECT_EQ(left, std::vector<std::string> {"arrived.bin"});
}

TEST(FileTest, AccessTests)
{
    ScratchFolder scratch;
    const String path = scratch.Str("a.bin");
    WriteFileBytes(FileTestSupport::Std(path), "x");
    EXPECT_TRUE(File::Exists(path));
    EXPECT_TRUE(File::IsReadable(path));
    EXPECT_TRUE(File::IsWritable(path));
    // Exists accepts a folder too, while Dir::Exists accepts nothing but folders.
    EXPECT_TRUE(File::Exists(scratch.Str()));
    const String missing = scratch.Str("missing.bin");
    EXPECT_FALSE(File::Exists(missing));
    EXPECT_FALSE(File::IsReadable(missing));
    EXPECT_FALSE(File::IsWritable(missing));
    EXPECT_FALSE(File::Exists(String()));
    // Root may write regardless of the mode bits, so the read-only check makes sense only for
    // other users.
    if (::geteuid() != 0) {
        ::chmod(FileTestSupport::Std(path).c_str(), 0400);
        EXPECT_FALSE(File::IsWritable(path));
        EXPECT_TRUE(File::IsReadable(path));
    }
}

TEST(FileTest, ModificationTime)
{
    ScratchFolder scratch;
    const String path = scratch.Str("t.bin");
    WriteFileBytes(FileTestSupport::Std(path), "x");
    // The access time comes first in this structure, then the modification time. The two differ,
    // so swapped fields would be noticed.
    const struct utimbuf times {
        1000000000, 1234567890
    };
    ASSERT_EQ(::utime(FileTestSupport::Std(path).c_str(), &times), 0);
    File::FileTimes got = File::GetModificationTime(path);
    EXPECT_EQ(got.lastAccess, 1000000000u);
    EXPECT_EQ(got.lastModification, 1234567890u);
    const String missing = scratch.Str("missing.bin");
    // The file is missing, yet the C error is 0 here, unlike for Open or Remove.
    ExpectFileIO([&] { File::GetModificationTime(missing); }, "Error getting file time", missing,
                 FileIO::UnexpectedError, 0);
}

TEST(FileTest, OperationStatusKeepsTheFirstFailure)
{
    Util::OperationStatus status(String("Creating Velmar clip"));
    EXPECT_EQ(status.name, "Creating Velmar clip");
    EXPECT_FALSE(status.failed);
    // The code is 0 before any failure, so hasCode is what tells whether one was set.
    EXPECT_FALSE(status.hasCode);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(status.message.IsNull());
    EXPECT_EQ(status.detail, nullptr);
    EXPECT_TRUE(status.notes.empty());

    int detail = 0;
    status.SetFailed(String("first"), 5, &detail);
    // The second failure is dropped as a whole: message, code and detail all stay those of the
    // first.
    status.SetFailed(String("second"), 6, nullptr);
    EXPECT_TRUE(status.failed);
    EXPECT_TRUE(status.hasCode);
    EXPECT_EQ(status.message, "first");
    EXPECT_EQ(status.code, 5);
    // The status keeps the pointer itself, so the object it points to has to outlive its use
    // through the status.
    EXPECT_EQ(status.detail, &detail);
}

} // namespace
