/*
 * Checks a float parameter that reads its starting value from a settings store and never writes it
 * back. The store is a fake that serves preset floats and logs the name of each write, so an empty
 * log proves that nothing was saved.
 */
#include "kvbase/util/params/FloatParamConfigFile.h"

#include "kvbase/util/io/ConfigFile.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

// A settings store in memory: the float reads of the real store, and a
// record of every write.
class FakeStore : public Util::ConfigFile {
public:
    FakeStore() : ConfigFile(String("SOFTWARE/Test")) {}

    float GetFloat(const String& name, float defaultValue) const override
    {
        auto found = floats.find(name.CStr());
        return found == floats.end() ? defaultValue : found->second;
    }
    void SetFloat(const String& name, float) override { writes.push_back(name.CStr()); }

    std::map<std::string, float> floats;
    std::vector<std::string> writes;
};

struct LoadCase {
    const char* name;
    bool stored;
    float storedValue;
    float expected;
};

TEST(FloatParamConfigFileTest, LoadsOnceClampedToTheRange)
{
    // Stored values are clamped to 0 to 1, so 7 loads as 1 and -7 as 0. NaN has no place in the
    // range and gives the default, as a missing setting does.
    const LoadCase cases[] = {
        {"stored in range", true, 0.25f, 0.25f},
        {"stored above", true, 7.0f, 1.0f},
        {"stored below", true, -7.0f, 0.0f},
        {"missing", false, 0.0f, 0.5f},
        {"NaN stored", true, std::numeric_limits<float>::quiet_NaN(), 0.5f},
    };
    for (const auto& c : cases) {
        FakeStore store;
        if (c.stored)
            store.floats["Option/Zoom"] = c.storedValue;
        Controller::FloatParamConfigFile param(0.5f, 0.0f, 1.0f, &store, String("Option/Zoom"));
        // Exact comparison is fine here, as all the expected values are exact in binary.
        EXPECT_EQ(param.GetValue(), c.expected) << c.name;
        EXPECT_EQ(param.GetDefaultValue(), 0.5f) << c.name;
        EXPECT_TRUE(param.GetInfoText().IsEmpty());

        param.SetValue(0.125f);
        EXPECT_TRUE(store.writes.empty()) << c.name; // the owner stores it, not the parameter
    }
}

TEST(FloatParamConfigFileTest, WithoutStoreKeepsItsValue)
{
    // With a null store there is nothing to load, and the default 0.5 stands.
    Controller::FloatParamConfigFile param(0.5f, 0.0f, 1.0f, nullptr, String("Option/Zoom"));
    EXPECT_EQ(param.GetValue(), 0.5f);
}

} // namespace
