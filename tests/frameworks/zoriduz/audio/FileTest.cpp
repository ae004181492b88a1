/*
 * Exercises File on real files in a scratch folder: what the open flags do to existing contents,
 * where reads and writes land, and which operations are refused. Put and Contents prepare and
 * inspect the files through standard streams, so File is not judged by its own reading. Contents
 * are compared only once the File is closed or destroyed.
 */
#include "zoriduz/audio/File.h"

#include "frameworks/kvbase/util/io/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

using FileTestSupport::ScratchFolder;
using Velmar::File;

void Put(const std::string& path, const std::string& text)
{
    // The temporary stream is destroyed at the end of the statement, which flushes and closes it,
    // so the file is complete when Put returns.
    std::ofstream(path, std::ios::binary) << text;
}

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FileTest, OpenFlagsCreateKeepTruncateOrAppend)
{
    ScratchFolder folder;
    const std::string path = folder.Std("a.bin");
    struct Case {
        uint32_t flags;
        bool existing;
        bool opens;
        std::string after; // the file after writing "xy"
    };
    // An existing file starts as "abcd". OpenReadWrite keeps it and writes behind it, while
    // OpenWrite alone leaves just "xy", as truncating does. OpenRead does not create a missing
    // file.
    const Case cases[] = {
        {File::OpenReadWrite, false, true, "xy"},
        {File::OpenReadWrite, true, true, "abcdxy"},
        {File::OpenReadWrite | File::OpenTruncate, true, true, "xy"},
        {File::OpenAppend, true, true, "abcdxy"},
        {File::OpenWrite, true, true, "xy"},
        {File::OpenRead, false, false, ""},
    };
    for (const Case& c : cases) {
        // The cases share one path, so a file left by the previous case would spoil those that
        // expect none. Removing a missing file is no error.
        std::filesystem::remove(path);
        if (c.existing)
            Put(path, "abcd");
        bool opened = false;
        int error = 0;
        {
            // The inner scope destroys the File before Contents reads the path again.
            File file(String(path.c_str()), &opened, c.flags, &error);
            ASSERT_EQ(opened, c.opens) << c.flags;
            if (!opened) {
                EXPECT_EQ(error, ENOENT);
                continue;
            }
            EXPECT_TRUE(file.Write(2, "xy", &error));
        }
        EXPECT_EQ(Contents(path), c.after) << c.flags;
    }
}

TEST(FileTest, WritesLandAtTheEndAndPositionsAreKept)
{
    ScratchFolder folder;
    Put(folder.Std("a.bin"), "0123456789");
    bool opened = false;
    File file(folder.Str("a.bin"), &opened, File::OpenReadWrite, nullptr);
    ASSERT_TRUE(opened);
    char two[2];
    const uint64_t at = 3;
    ASSERT_TRUE(file.Read(2, two, &at, nullptr));
    EXPECT_EQ(std::string(two, 2), "34");
    // A read at a given offset moves the position too: 3 + 2 = 5. The write that follows still
    // lands at the end, not at 5, so the size grows from 10 to 11.
    EXPECT_EQ(file.GetPosition(), 5u);
    ASSERT_TRUE(file.Write(1, "W", nullptr));
    EXPECT_EQ(file.GetSize(), 11u);

    uint64_t offset = 0;
    ASSERT_TRUE(file.Append(2, "AB", &offset, nullptr));
    EXPECT_EQ(offset, 11u);
    ASSERT_TRUE(file.WriteAt({"zz", 2}, 0, nullptr));
    uint64_t oldSize = 0;
    // The argument is the number of bytes to add, not the new size: 13 + 1000 = 1013.
    ASSERT_TRUE(file.Extend(1000, &oldSize));
    EXPECT_EQ(oldSize, 13u);
    EXPECT_EQ(file.GetSize(), 1013u);
    file.Close();
    const std::string text = Contents(folder.Std("a.bin"));
    EXPECT_EQ(text.size(), 1013u);
    EXPECT_EQ(text.substr(0, 13), "zz23456789WAB");
}

TEST(FileTest, ExtendReportsTheOldSize)
{
    ScratchFolder folder;
    Put(folder.Std("a.bin"), std::string(24, 'x'));
    File file(folder.Str("a.bin"), nullptr, File::OpenReadWrite, nullptr);
    uint64_t oldSize = 0;
    ASSERT_TRUE(file.Extend(1000, &oldSize));
    EXPECT_EQ(oldSize, 24u);
    EXPECT_EQ(std::filesystem::file_size(folder.Std("a.bin")), 1024u);
}

TEST(FileTest, RefusedOperations)
{
    ScratchFolder folder;
    Put(folder.Std("a.bin"), "abcd");
    File append(folder.Str("a.bin"), nullptr, File::OpenAppend, nullptr);
    int error = 0;
    // A file opened for appending refuses a write at a chosen offset.
    EXPECT_FALSE(append.WriteAt({"x", 1}, 0, &error));

    File reader(folder.Str("a.bin"), nullptr, File::OpenRead, nullptr);
    char buffer[8];
    const uint64_t at = 2;
    EXPECT_FALSE(reader.Read(3, buffer, &at, &error)); // only two bytes there
    // A read of no bytes succeeds on an open file even with a null buffer. After Close a real read
    // fails with EBADF, yet closing again still returns true.
    EXPECT_TRUE(reader.Read(0, nullptr, nullptr, &error));
    reader.Close();
    EXPECT_FALSE(reader.Read(1, buffer, nullptr, &error));
    EXPECT_EQ(error, EBADF);
    EXPECT_TRUE(reader.Close());
}

TEST(FileTest, OnlyRegularFilesOpenAndAFifoNeverBlocks)
{
    ScratchFolder folder;
    const std::string fifo = folder.Std("x.wav");
    // Nothing opens the other end of the FIFO, so an open that waited for a peer would hang the
    // test here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (uint32_t flags : {uint32_t {File::OpenRead}, uint32_t {File::OpenReadWrite}}) {
        bool opened = true;
        int error = 0;
        File file(String(fifo.c_str()), &opened, flags, &error);
        EXPECT_FALSE(opened);
        EXPECT_NE(error, 0);
    }
    int error = 0;
    // Starts as true so that the constructor has to clear it on failure.
    bool opened = true;
    File folderFile(folder.Str(), &opened, File::OpenRead, &error);
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, EISDIR);
}

} // namespace
