/*
 * Exercises the manager's cache, its name rules and its size limit against real files in a
 * temporary folder. Each test builds a fixture, writes small files and loads them by name relative
 * to that folder. A null result stands for every kind of refusal, so the tests use file removal,
 * the cache queries and later successful loads to tell the causes apart.
 */
#include "vesk/instrument/WavetableManager.h"

#include "vesk/plugin/instrument/WavetableTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Instrument::Wavetable;
using Instrument::WavetableManager;

// A fresh folder of wavetable files under the test area, and a manager rooted in it.
struct ManagerFixture {
    ManagerFixture()
    {
        const char* tmp = std::getenv("VESK_TEST_TMP");
        // The test's name keeps the folders of different tests apart, and remove_all clears what
        // an interrupted run left behind.
        root = fs::path(tmp ? tmp : "/tmp") /
               ("wavetables-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "inner");
    }
    ~ManagerFixture() { fs::remove_all(root); }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a manager opens it.
        std::ofstream(root / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void WriteTable(const std::string& name)
    {
        Write(name, WavetableTest::FileBytes(Wavetable::kMagic, 4, {0, 1, 0, -1}));
    }

    fs::path root;
    // The callback captures this and reads root when it is called, because root gets its value
    // only in the constructor body. The fixture must therefore not be copied or moved.
    WavetableManager manager {48000.0f, [this] { return String((root.string() + "/").c_str()); }};
};

TEST(WavetableManagerTest, LoadsOnceAndAnswersFromTheCache)
{
    ManagerFixture f;
    f.WriteTable("Sines.wavetable");
    const auto first = f.manager.LoadWavetable("Sines.wavetable");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSample()->GetName(), String("Sines.wavetable"));
    EXPECT_EQ(first->GetSample()->GetSampleRate(), 48000.0f);
    // With the file gone, the same pointer can only come from the cache.
    fs::remove(f.root / "Sines.wavetable");
    EXPECT_EQ(f.manager.LoadWavetable("Sines.wavetable"), first);
    EXPECT_EQ(f.manager.LoadWavetable("Missing.wavetable"), nullptr);
}

TEST(WavetableManagerTest, UnusedWavetablesLeaveAtTheNextNewLoad)
{
    ManagerFixture f;
    f.WriteTable("a.wavetable");
    f.WriteTable("b.wavetable");
    f.Write("c.wavetable", WavetableTest::FileBytes(0x12345678u, 4, {1, 2, 3, 4}));
    auto a = f.manager.LoadWavetable("a.wavetable");
    auto b = f.manager.LoadWavetable("b.wavetable");
    // Drops the test's reference to a, while b stays in use through its local pointer; that
    // difference decides which entry the purge removes.
    a.reset();
    EXPECT_EQ(f.manager.LoadWavetable("missing"), nullptr);     // a missing file does not purge
    EXPECT_NE(f.manager.LoadWavetable("b.wavetable"), nullptr); // nor does a cache hit
    EXPECT_TRUE(f.manager.IsCached("a.wavetable"));
    EXPECT_EQ(f.manager.LoadWavetable("c.wavetable"), nullptr); // an existing file does, wavetable or not
    EXPECT_FALSE(f.manager.IsCached("a.wavetable"));
    EXPECT_TRUE(f.manager.IsCached("b.wavetable"));
    // Only b is left: a was purged and the refused c was not stored.
    EXPECT_EQ(f.manager.GetCacheSize(), 1u);
}

TEST(WavetableManagerTest, NamesStayInsideTheFolder)
{
    ManagerFixture f;
    f.WriteTable("inner/ok.wavetable");
    f.WriteTable("outside.wavetable");
    EXPECT_NE(f.manager.LoadWavetable("inner/ok.wavetable"), nullptr);
    EXPECT_EQ(f.manager.LoadWavetable("inner\\..\\outside.wavetable"), nullptr);
    const std::string absolute = (f.root / "outside.wavetable").string();
    for (const std::string& name : {std::string("../outside.wavetable"), std::string("inner/../../x"), absolute,
                                    std::string("~/outside.wavetable"), std::string(""), std::string("inner")})
        EXPECT_EQ(f.manager.LoadWavetable(String(name.c_str())), nullptr) << name;
    // The rule looks at whole path components: ".." on its own is refused, while "..b" merely
    // begins with two dots.
    EXPECT_FALSE(WavetableManager::IsSafeName("a/.."));
    EXPECT_TRUE(WavetableManager::IsSafeName("a/..b/c"));
}

TEST(WavetableManagerTest, RefusesFilesOverTheSizeLimit)
{
    ManagerFixture f;
    f.WriteTable("big.wavetable");
    fs::resize_file(f.root / "big.wavetable", WavetableManager::kMaxFileBytes + 4); // sparse
    EXPECT_EQ(f.manager.LoadWavetable("big.wavetable"), nullptr);
    // 40 bytes is the file's original size, a 24-byte header and four floats, so it is whole
    // again. Loading it also shows that the earlier refusal was not remembered.
    fs::resize_file(f.root / "big.wavetable", 40);
    EXPECT_NE(f.manager.LoadWavetable("big.wavetable"), nullptr);
}

} // namespace
