#include "kvbase/util/params/KeyValueCoding.h"

#include "kvbase/util/params/FloatParamMemory.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Controller::FloatParam;
using Controller::KeyValueCoding;

// A level of the key tree: keys to values, recording what it was asked.
class Level : public KeyValueCoding {
public:
    std::any ValueForKey(const String& key) override
    {
        asked.push_back(key);
        auto found = values.find(key);
        return found == values.end() ? std::any() : found->second;
    }

    std::map<String, std::any> values;
    std::vector<String> asked;
};

// Resolves every path below it to one parameter, as a level may.
class Flat : public KeyValueCoding {
public:
    explicit Flat(FloatParam* param) : param_(param) {}
    std::any ResolveKeyPath(const String&) override { return param_; }

private:
    FloatParam* param_;
};

struct KeyValueCodingTest : ::testing::Test {
    KeyValueCodingTest()
    {
        root.values[String("dsp")] = static_cast<KeyValueCoding*>(&dsp);
        root.values[String("cutoff")] = static_cast<FloatParam*>(&cutoff);
        root.values[String("nothing")] = static_cast<KeyValueCoding*>(nullptr);
        root.values[String("flat")] = static_cast<KeyValueCoding*>(&flat);
        dsp.values[String("Filter")] = static_cast<KeyValueCoding*>(&filter);
        filter.values[String("Cutoff")] = static_cast<FloatParam*>(&cutoff);
        filter.values[String("")] = static_cast<FloatParam*>(&emptyKeyed);
    }

    static FloatParam* ParamIn(const std::any& value)
    {
        FloatParam* const* param = std::any_cast<FloatParam*>(&value);
        return param ? *param : nullptr;
    }

    Controller::FloatParamMemory cutoff {1000.0f, 20.0f, 20000.0f, String()};
    Controller::FloatParamMemory emptyKeyed {0.0f, 0.0f, 1.0f, String()};
    Level root, dsp, filter;
    Flat flat {&emptyKeyed};
};

TEST_F(KeyValueCodingTest, ResolvesEachLevelInTurn)
{
    EXPECT_EQ(ParamIn(root.ResolveKeyPath(String("dsp.Filter.Cutoff"))), &cutoff);
    EXPECT_EQ(dsp.asked, std::vector<String> {String("Filter")});
    EXPECT_EQ(filter.asked, std::vector<String> {String("Cutoff")});
}

TEST_F(KeyValueCodingTest, PathsThatEndEmpty)
{
    const char* emptyPaths[] = {
        "cutoff.more",     // a parameter is only ever the last component
        "nothing.Cutoff",  // a null level
        "missing.Cutoff",  // an unknown level
        "dsp.Filter.Gain", // an unknown last key
        "dsp.Filter.Cutoff.x",
    };
    for (const char* path : emptyPaths)
        EXPECT_FALSE(root.ResolveKeyPath(String(path)).has_value()) << path;
}

TEST_F(KeyValueCodingTest, OneComponentIsTheKeyItself)
{
    EXPECT_EQ(ParamIn(root.ResolveKeyPath(String("cutoff"))), &cutoff);
}

TEST_F(KeyValueCodingTest, TrailingDotAsksTheLastLevelForTheEmptyKey)
{
    EXPECT_EQ(ParamIn(root.ResolveKeyPath(String("dsp.Filter."))), &emptyKeyed);
    EXPECT_EQ(filter.asked, std::vector<String> {String("")});
}

TEST_F(KeyValueCodingTest, EachLevelMayResolveTheRestItself)
{
    EXPECT_EQ(ParamIn(root.ResolveKeyPath(String("flat.a.b.c"))), &emptyKeyed);
}

TEST(KeyValueCodingBaseTest, AnswersNothing)
{
    KeyValueCoding base;
    EXPECT_FALSE(base.ValueForKey(String("a")).has_value());
    EXPECT_FALSE(base.ResolveKeyPath(String("a.b")).has_value());
    EXPECT_TRUE(base.AllKeys().empty());
}

} // namespace
