// Test labels: slow
// The planner's wisdom as processes share it: each case starts fresh processes of
// fft_probe (the first planning of a process is what the wisdom decides), pointed at a
// wisdom file of the test's own.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

ino_t Inode(const fs::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class FftWisdomTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* scratch = std::getenv("VESK_TEST_TMP");
        folder_ = fs::path(scratch ? scratch : "/tmp") / ("fft-wisdom-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        wisdom_ = folder_ / "cache" / "fftw3f.wisdom";
    }
    void TearDown() override { fs::remove_all(folder_); }

    // One fresh process planning with the test's wisdom file: its exit status, and what
    // it computed in output.
    int Probe(std::string& output)
    {
        const std::string out = (folder_ / "probe.out").string();
        const std::string variable = "VESK_FFT_WISDOM=" + wisdom_.string();
        std::vector<std::string> env {variable};
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("VESK_FFT_WISDOM=", 0) != 0)
                env.emplace_back(*e);
        std::vector<char*> envp, argv {const_cast<char*>(FFT_PROBE), const_cast<char*>(out.c_str()), nullptr};
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        if (::posix_spawn(&pid, FFT_PROBE, nullptr, nullptr, argv.data(), envp.data()) != 0)
            return -1;
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {}
        output = ReadAll(out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // No file but the wisdom and its lock is left in the wisdom's folder.
    void ExpectNoTemporaryFiles()
    {
        for (const auto& entry : fs::directory_iterator(wisdom_.parent_path()))
            EXPECT_TRUE(entry.path() == wisdom_ || entry.path().string() == wisdom_.string() + ".lock") << entry.path();
    }

    fs::path folder_;
    fs::path wisdom_;
};

// The first process measures and writes the wisdom; the next two import it, leave the file
// as it is and hold the planner's wisdom as the first does, laid out alike, so that they
// compute every transform bit for bit as it did.
TEST_F(FftWisdomTest, ProcessesImportingTheWisdomPlanAsTheMeasuringOneDid)
{
    std::string first, second, third;
    ASSERT_EQ(Probe(first), 0);
    ASSERT_TRUE(fs::is_regular_file(wisdom_));
    EXPECT_NE(ReadAll(wisdom_).find("\n(fftw-"), std::string::npos);
    const ino_t written = Inode(wisdom_);
    ASSERT_EQ(Probe(second), 0);
    ASSERT_EQ(Probe(third), 0);
    EXPECT_EQ(Inode(wisdom_), written) << "wisdom that covers every measured size is not measured again";
    EXPECT_TRUE(second == third) << "two importing processes differ";
    EXPECT_TRUE(first == second) << "the measuring process differs from those importing its wisdom";
    ExpectNoTemporaryFiles();
}

// A wisdom file that does not parse is ignored: the process plans as if there were none
// and replaces the file by wisdom the next process can import.
TEST_F(FftWisdomTest, AnUnusableWisdomFileIsIgnoredAndReplaced)
{
    std::string reference;
    ASSERT_EQ(Probe(reference), 0);
    const std::string valid = ReadAll(wisdom_);
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"not wisdom", "this is not FFTW's wisdom\n"},
        {"a header and nonsense", "(fftw-3.3.10 fftwf_wisdom #x1 #x2 #x3 #x4\n  (no_such_codelet 0 #x1"},
        {"cut short", valid.substr(0, valid.size() / 2)},
        // FFTW's importer aborts on flags too large for its fields: such text never reaches it.
        {"one digit changed",
         [&] {
             std::string changed = valid;
             const size_t l = changed.find(" #x", changed.find("\n  ("));
             const size_t u = changed.find(" #x", l + 1);
             changed.replace(u, 3, " #xfff").replace(l, 3, " #xfff");
             return changed;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(wisdom_, c.text);
        std::string output, again;
        ASSERT_EQ(Probe(output), 0);
        ASSERT_NE(ReadAll(wisdom_).find("\n(fftw-"), std::string::npos);
        EXPECT_NE(ReadAll(wisdom_), c.text);
        const ino_t replaced = Inode(wisdom_);
        ASSERT_EQ(Probe(again), 0);
        EXPECT_EQ(Inode(wisdom_), replaced);
        EXPECT_TRUE(output == again);
    }
    ExpectNoTemporaryFiles();
}

// Where the wisdom cannot be read or kept (a folder in its place), nothing is measured
// and every process estimates alike.
TEST_F(FftWisdomTest, WithoutAPlaceForTheWisdomProcessesEstimateAlike)
{
    fs::create_directories(wisdom_);
    std::string first, second;
    ASSERT_EQ(Probe(first), 0);
    ASSERT_EQ(Probe(second), 0);
    EXPECT_TRUE(fs::is_directory(wisdom_));
    EXPECT_TRUE(fs::is_empty(wisdom_));
    EXPECT_TRUE(first == second);
    ExpectNoTemporaryFiles();
}

} // namespace
