// The library as a mixer finds it: its exports, and the ReWire answers of the real product.
#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Asks nm for the symbols the library defines and keeps the last field of each line:
// "0000000000001139 T RWDEFIdle" gives "RWDEFIdle". If the pipe cannot be opened the set stays
// empty, which fails the comparison with the expected names.
std::set<std::string> DefinedDynamicSymbols()
{
    std::set<std::string> names;
    const std::string command = std::string("nm -D --defined-only '") + KV_PLUGIN_LIBRARY + "'";
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            std::string text(line);
            // The line end goes first, or it would stay attached to the name. For a line of
            // nothing but line ends, npos + 1 wraps to 0 and the whole text is erased.
            text.erase(text.find_last_not_of("\r\n") + 1);
            names.insert(text.substr(text.find_last_of(' ') + 1));
        }
        ::pclose(pipe);
    }
    return names;
}

class ReWireExportsTest : public ::testing::Test, private TestHive::Private {
protected:
    void SetUp() override
    {
        // RTLD_NOW makes an unresolved symbol fail here rather than at a later call, and
        // RTLD_LOCAL keeps the library's names from satisfying lookups elsewhere in the test
        // program. With RTLD_NODELETE the image stays mapped after dlclose, so its static state
        // carries over to the next test in the same process.
        library = dlopen(KV_PLUGIN_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(library, nullptr) << dlerror();
    }
    void TearDown() override { dlclose(library); }

    // F has to match the real signature, since the cast checks nothing. A missing name gives null,
    // so callers test the pointer before they call it.
    template <typename F> F Find(const char* name) { return reinterpret_cast<F>(dlsym(library, name)); }

    void* library = nullptr;
};

TEST_F(ReWireExportsTest, TheLibraryExportsTheEntryPointAndTheDeviceAlone)
{
    // The sets must be equal, so an additional export fails the test just as a missing one does;
    // an intended new export has to be listed here.
    const std::set<std::string> expected = {"PluginCoreCallback",
                                            "RWDEFOpenDevice",
                                            "RWDEFCloseDevice",
                                            "RWDEFDriveAudio",
                                            "RWDEFIdle",
                                            "RWDEFSetAudioInfo",
                                            "RWDEFIsCloseOK",
                                            "RWDEFIsPanelAppLaunched",
                                            "RWDEFLaunchPanelApp",
                                            "RWDEFQuitPanelApp",
                                            "RWDEFGetEventInfo",
                                            "RWDEFGetEventBusInfo",
                                            "RWDEFGetEventChannelInfo",
                                            "RWDEFGetEventControllerInfo",
                                            "RWDEFGetEventNoteInfo",
                                            "RWDEFGetDeviceNameAndVersion",
                                            "RWDEFGetDeviceSignature",
                                            "RWDEFGetDeviceInfo"};
    EXPECT_EQ(DefinedDynamicSymbols(), expected);
}

TEST_F(ReWireExportsTest, NoMixerCanConnectOnLinux)
{
    auto open = Find<int32_t (*)(const void*)>("RWDEFOpenDevice");
    auto close = Find<void (*)()>("RWDEFCloseDevice");
    auto info = Find<int32_t (*)(void*)>("RWDEFGetDeviceInfo");
    auto nameAndVersion = Find<void (*)(int32_t*, char*)>("RWDEFGetDeviceNameAndVersion");
    ASSERT_TRUE(open && close && info && nameAndVersion);

    uint8_t openInfo[16] = {};
    const int32_t rate = 44100;
    // The sample rate is read from byte 8 of the record; the other bytes stay zero.
    std::memcpy(openInfo + 8, &rate, 4);
    EXPECT_EQ(open(openInfo), 3) << "the absent layer's status reaches the mixer";
    close();

    // Filled with a nonzero pattern, so the expected answer cannot depend on the caller having
    // cleared the record.
    std::vector<uint8_t> record(8288, 0xCC);
    EXPECT_EQ(info(record.data()), 2);
    int32_t version = 0;
    // Starts as "x", so the empty name below proves that the call wrote a terminator.
    char name[32] = {'x'};
    nameAndVersion(&version, name);
    EXPECT_EQ(version, 1000000);
    EXPECT_STREQ(name, "");
}

} // namespace
