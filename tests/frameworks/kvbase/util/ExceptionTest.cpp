/*
 * Pins down the exact text and fields of the exception types. What() is built from a common part,
 * with message, source location and system error, to which some derived types add their own
 * ending. Exceptions that are only constructed show default location values, while those thrown
 * through KV_THROW carry file, line and errno. The remaining tests check that this survives
 * copying and catching by base reference.
 */
#include "kvbase/util/Exception.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// The location part before any throw: no file name, line -1, and a last error of -1 shown as
// unsigned 32 bits.
const char* kUnsetLocation = "\t (-1): Thrown, GetLastError(): 4294967295\n";

TEST(ExceptionTest, BaseWithoutLocationShowsDefaults)
{
    Exception::Base e(String("Can't open file: %1").Arg(String("a.wav")));
    EXPECT_EQ(e.What(), String("Base:\n\tCan't open file: a.wav\n") + kUnsetLocation);
    EXPECT_TRUE(e.SourceFile().IsNull());
    EXPECT_EQ(e.Line(), -1);
}

TEST(ExceptionTest, ThrowRecordsFileLineAndSystemError)
{
    int line = 0;
    try {
        errno = ENOENT;
        // The + 1 holds only while the throw stays on the very next line.
        line = __LINE__ + 1;
        KV_THROW(Exception::Base(String("boom")));
    } catch (const Exception::Base& e) {
        EXPECT_EQ(e.Line(), line);
        // Only the end is compared, because the compiler may record the file with its folder.
        EXPECT_TRUE(e.SourceFile().EndsWith(String("ExceptionTest.cpp")));
        EXPECT_EQ(e.LastError(), uint32_t(ENOENT));
        EXPECT_EQ(e.What(), String("Base:\n\tboom\n\t") + e.SourceFile() +
                                String(" (%1): Thrown, GetLastError(): %2\n").ArgInt(line).ArgInt(ENOENT));
    }
}

String MessageThatTouchesErrno()
{
    // Overwrites errno while the exception's argument is being evaluated.
    errno = EINVAL;
    return String("built");
}

TEST(ExceptionTest, SystemErrorIsReadBeforeTheMessageIsBuilt)
{
    try {
        errno = ENOENT;
        // The macro has to save errno before it evaluates its argument; otherwise EINVAL would be
        // reported in place of ENOENT.
        KV_THROW(Exception::Base(MessageThatTouchesErrno()));
    } catch (const Exception::Base& e) {
        EXPECT_EQ(e.LastError(), uint32_t(ENOENT));
        EXPECT_EQ(e.Message(), String("built"));
    }
}

struct FileIOCase {
    const char* name;
    // Held as the derived type itself, so nothing is cut off before What() is called.
    Util::Exception::FileIO error;
    const char* tail;
};

TEST(ExceptionTest, FileIODescriptionTable)
{
    using Util::Exception::FileIO;
    // The tail is "path: text". A tagged detail takes the place of the path, and the form with
    // only a message leaves the path empty. Codes 8 and -1 have no text of their own and give
    // "Unknown error" after two spaces.
    const FileIOCase cases[] = {
        {"path shown", FileIO(String("m"), String("/tmp/x"), FileIO::ReadError, 5), "\nFileIO:\n/tmp/x: Read error"},
        {"detail replaces path", FileIO(FileIO::DetailTag {}, String("m"), String("/tmp/dir"), FileIO::OpenError, 0),
         "\nFileIO:\n/tmp/dir: Open error"},
        {"message only is unexpected", FileIO(String("m"), 0), "\nFileIO:\n: Unexpected error"},
        {"unknown code keeps its space", FileIO(String("m"), String("p"), 8, 0), "\nFileIO:\np:  Unknown error"},
        {"negative code", FileIO(String("m"), String("p"), -1, 0), "\nFileIO:\np:  Unknown error"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.What(), String("Base:\n\tm\n") + kUnsetLocation + c.tail) << c.name;
    }
}

TEST(ExceptionTest, CopyKeepsEveryField)
{
    // Every field gets a different value, 28 for the C error and 7 for the last error, so a mix-up
    // in copying would show.
    Util::Exception::FileIO original(String("msg"), String("/a/b"), Util::Exception::FileIO::WriteError, 28);
    original.SetLocation(String("src.cpp"), 42, 7);
    const Util::Exception::FileIO copy = original;
    EXPECT_EQ(copy.Message(), String("msg"));
    EXPECT_EQ(copy.SourceFile(), String("src.cpp"));
    EXPECT_EQ(copy.Line(), 42);
    EXPECT_EQ(copy.LastError(), 7u);
    EXPECT_EQ(copy.Path(), String("/a/b"));
    EXPECT_EQ(copy.Code(), Util::Exception::FileIO::WriteError);
    EXPECT_EQ(copy.CError(), 28);
    EXPECT_EQ(copy.What(), original.What());
}

TEST(ExceptionTest, MarkersOfDerivedTypes)
{
    const String base = String("Base:\n\tx\n") + kUnsetLocation;
    EXPECT_EQ(Util::Exception::DataStreamIO(String("x")).What(), base + "\nDataStreamIO\n");
    EXPECT_EQ(Util::Exception::TabDelimitedValuesParse(String("x")).What(), base + "\nTabDelimitedValuesParse\n");
    // This type adds no marker, so its text equals the common part.
    EXPECT_EQ(Network::Exception::ConnectionError(String("x")).What(), base);
}

TEST(ExceptionTest, PresetExceptionsPrintTheBaseText)
{
    Preset::Exception::Parse parse(String("Invalid element ID."));
    // Sets by hand what KV_THROW would fill in, which makes the expected text fixed.
    parse.SetLocation(String("F"), 175, 0);
    EXPECT_EQ(parse.What(), String("Base:\n\tInvalid element ID.\n\tF (175): Thrown, GetLastError(): 0\n"));
    const Preset::Exception::Parse copy(parse);
    EXPECT_EQ(copy.What(), parse.What());

    EXPECT_EQ(Preset::Exception::Value(String("x")).What(), String("Base:\n\tx\n") + kUnsetLocation);
    try {
        KV_THROW(Preset::Exception::Value(String("bad")));
    } catch (const Exception::Base& e) {
        EXPECT_EQ(e.Message(), String("bad"));
        EXPECT_GT(e.Line(), 0);
    }
}

TEST(ExceptionTest, CaughtThroughBaseKeepsDerivedDescription)
{
    try {
        KV_THROW(Util::Exception::DataStreamIO(String("short read")));
    } catch (const Exception::Base& e) {
        // Holds only if the macro throws the derived type and the handler catches by reference, as
        // a copy to the base would lose the marker.
        EXPECT_TRUE(e.What().EndsWith(String("\nDataStreamIO\n")));
    }
}

} // namespace
