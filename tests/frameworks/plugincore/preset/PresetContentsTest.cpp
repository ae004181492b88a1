/*
 * Checks that a copy of preset contents owns its parameter values and extra bytes, so that editing
 * it leaves the source alone, and that a move carries the edited values along.
 */
#include "plugincore/preset/PresetContents.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

using Preset::ParamKey;
using Preset::PresetContents;

ParamKey Key(const char* element, const char* param)
{
    return ParamKey(String(element), String(param));
}

TEST(PresetContentsTest, CopiesAreDeep)
{
    PresetContents a;
    a.Params()[Key("E", "P")] = Preset::PresetFloatParam {1.0f, String("C"), {}};
    a.extraBytes[String("E")] = Preset::ExtraBytesEntry {{1}, String("C")};
    PresetContents b = a;
    // The copy is edited to 2.0 and 2; the source must still read 1.0 and 1.
    std::get<Preset::PresetFloatParam>(b.Params().at(Key("E", "P"))).value = 2.0f;
    b.extraBytes.at(String("E")).bytes[0] = 2;
    EXPECT_EQ(*std::get<Preset::PresetFloatParam>(a.Params().at(Key("E", "P"))).value, 1.0f);
    EXPECT_EQ(a.extraBytes.at(String("E")).bytes[0], 1);
    PresetContents c = std::move(b);
    EXPECT_EQ(*std::get<Preset::PresetFloatParam>(c.Params().at(Key("E", "P"))).value, 2.0f);
}

} // namespace
