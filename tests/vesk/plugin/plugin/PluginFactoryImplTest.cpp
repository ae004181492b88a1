/*
 * Checks what the plug-in tells a host about itself before any instance exists: the factory, the
 * definition and the information record that opcode 0 fills. The record is read back as raw bytes
 * at fixed offsets, so a moved field fails here even if its value is right. The last test asks the
 * definition's getters instead. The 1080 by 630 minimum editor size is expected in both places, so
 * a change to it has to be made in both.
 */
#include "vesk/plugin/PluginFactoryImpl.h"

#include "plugincore/PluginDispatcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Reads up to the first NUL, so it relies on the field being terminated; in a buffer filled with
// 0xCC a missing NUL would drag the following bytes into the result.
std::string Text(const std::vector<uint8_t>& info, size_t offset)
{
    return reinterpret_cast<const char*>(&info[offset]);
}

// Copies the four bytes instead of casting the pointer, which keeps the read valid at any
// alignment; the value is in the machine's own byte order.
uint32_t Word(const std::vector<uint8_t>& info, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, &info[offset], 4);
    return value;
}

TEST(PluginFactoryImplTest, OneFactoryAndDefinitionForEveryHost)
{
    KvHostRecord first {};
    KvHostRecord second {};
    std::strcpy(second.options, "other");
    second.formatCode = 12;
    // The two records differ in options and format code, yet the pointers must be equal: the same
    // object, not an equal copy.
    EXPECT_EQ(GetPluginFactory(&first), GetPluginFactory(&second));
    EXPECT_EQ(GetPluginDefinition(&first), GetPluginDefinition(&second));
}

TEST(PluginFactoryImplTest, TheInformationRecordCarriesTheProduct)
{
    KvInfoRequest request {};
    std::memset(request.host.options, 'x', sizeof request.host.options); // byte 1023 is not NUL
    // The 0xCC fill makes bytes that the call never writes recognisable afterwards.
    std::vector<uint8_t> info(kPluginInfoBytes, 0xCC);
    request.info = info.data();
    ASSERT_EQ(DispatchPluginCoreCall(kPluginMagic, 0, 0, nullptr, &request), kPluginOk);
    EXPECT_EQ(request.host.options[1023], 'x'); // the caller's record is left as it was

    const std::pair<size_t, const char*> texts[] = {{0, "Tolvane"},
                                                    {64, "Tolvane, Inc."},
                                                    {320, "com.tolvane.audioplugins"},
                                                    {576, "Vesk2"},
                                                    {640, "Vesk 2"},
                                                    {704, "Tolvane Vesk 2"},
                                                    {960, "2.01"},
                                                    {1124, ""},
                                                    {2152, "Vesk2"},
                                                    {2276, "Tolvane, Inc.\nTolvane Inc\nTolvane\nKvmr\nKv"},
                                                    {3304, "Tolvane Vesk 2\nVesk 2\nVSK2\nVK2\nQ"},
                                                    {6556, "Vesk 2"},
                                                    {6632, "/Vesk/plugin/build/Win32/Debug_KvVesk2/KvVesk2.map"}};
    for (const auto& [offset, text] : texts)
        EXPECT_EQ(Text(info, offset), text) << offset;
    const std::pair<size_t, uint32_t> words[] = {
        {1024, 2010}, {1028, 363},        {1032, 101766875},  {1036, 1},          {1048, 1},          {1068, 0},
        {1072, 0},    {1076, 1},          {1104, 1},          {1108, 1},          {1116, 1080},       {1120, 630},
        {2148, 0},    {2268, 0x56736B32}, {2272, 8192},       {3300, 0x4B766D72}, {6376, 0x51563231}, {6380, 2048},
        {6392, 1},    {6544, 0x61756D75}, {6548, 0x4B766D72}, {6552, 0x56736B32}};
    for (const auto& [offset, value] : words)
        EXPECT_EQ(Word(info, offset), value) << offset;
    // Bytes 2216 to 2267 belong to no field that is written, so the fill must survive there.
    for (size_t i = 2216; i < 2268; ++i)
        ASSERT_EQ(info[i], 0xCC) << i;
    for (size_t i = 5352; i < 6376; ++i)
        ASSERT_EQ(info[i], 0xCC) << i;
    // "Vesk2" takes bytes 576 to 580 and its NUL byte 581, so 582 still holds the fill: the rest
    // of a text field is not cleared.
    EXPECT_EQ(info[576 + 6], 0xCC); // past the NUL of a text field

    request.info = nullptr;
    EXPECT_EQ(DispatchPluginCoreCall(kPluginMagic, 0, 0, nullptr, &request), kPluginNoRecord);
}

TEST(PluginFactoryImplTest, TheDefinitionsListsAndLimits)
{
    const PluginDefinition& d = *GetPluginDefinition(nullptr);
    // Each list is one string with four newlines between five names; a doubled or trailing newline
    // must not show up as an empty name.
    for (const String& list : {d.GetManufacturerAliases(), d.GetProductAliases()}) {
        std::vector<String> items;
        list.Split('\n', items);
        EXPECT_EQ(items.size(), 5u);
        for (const String& item : items)
            EXPECT_FALSE(item.IsEmpty());
    }
    EXPECT_EQ(d.GetHostFlag24(), d.GetHostFlag19());
    // An invalid value here means that no maximum is declared, unlike the two minimums below.
    EXPECT_FALSE(d.GetMaxEditorWidth().IsValid());
    EXPECT_EQ(d.GetMinEditorWidth().Value(), 1080);
    EXPECT_EQ(d.GetMinEditorHeight().Value(), 630);
    EXPECT_EQ(d.GetSettingsLocation(), "SOFTWARE/Tolvane/Vesk2");
    EXPECT_EQ(d.GetReWireChannelCount(), 0);
    EXPECT_EQ(d.GetReWireInfoValue(), 2);
    EXPECT_TRUE(d.GetReWireDeviceName().IsEmpty());
}

} // namespace
