/*
 * Pins the numbers behind the named operations, sides and flags that host records carry, and the
 * way back from an index to a side. Each name is turned into its code and compared with a literal,
 * so renumbering an enum fails here.
 */
#include "plugincore/PluginOperations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

// Hosts built against the old bare numbers keep working: each name stands for the number the
// records have always carried.
TEST(PluginOperationsTest, NamesKeepTheRecordsNumbers)
{
    struct Case {
        uint32_t code;
        uint32_t number;
    };
    // Numbers start over in each enum: Open, HostListCount and ElementCount are all 0, so a code
    // has a meaning only together with the kind of call it came in.
    for (const Case& c :
         {Case {OperationCode(EditorOperation::Open), 0}, Case {OperationCode(EditorOperation::Close), 1},
          Case {OperationCode(EditorOperation::CanClose), 5}, Case {OperationCode(EditorOperation::NativeWindow), 6},
          Case {OperationCode(EditorOperation::ClampHostSize), 10},
          Case {OperationCode(EditorOperation::CloseQuery), 11},
          Case {OperationCode(DefinitionQueryOperation::HostListCount), 0},
          Case {OperationCode(DefinitionQueryOperation::HostListName), 5},
          Case {OperationCode(InstanceInfoOperation::ElementCount), 0},
          Case {OperationCode(InstanceInfoOperation::SettleHook), 2},
          Case {OperationCode(InstanceInfoOperation::TextDrawHook), 5}, Case {IndexOfSide(PluginSide::Processing), 0},
          Case {IndexOfSide(PluginSide::UI), 1}, Case {OperationCode(HostCallFlag::Clear), 0},
          Case {OperationCode(HostCallFlag::Set), 1}, Case {OperationCode(HostCallFlagOf(false)), 0},
          Case {OperationCode(HostCallFlagOf(true)), 1}})
        EXPECT_EQ(c.code, c.number);
}

// Other indices give no side instead of falling back to one. UINT32_MAX covers a host's -1 read as
// unsigned.
TEST(PluginOperationsTest, OnlyTheFirstTwoIndicesNameASide)
{
    EXPECT_EQ(SideOfIndex(0), PluginSide::Processing);
    EXPECT_EQ(SideOfIndex(1), PluginSide::UI);
    for (uint32_t index : {2u, 7u, UINT32_MAX})
        EXPECT_EQ(SideOfIndex(index), std::nullopt) << index;
}

} // namespace
