/*
 * Answers every product question with a constant, so tests can build an instance or write a
 * parameter record without a real product. It keeps no state, so any two objects answer alike.
 */
#pragma once

// The least product definition a test needs; identity questions answer fixed values.
#include "plugincore/PluginDefinition.h"

// The texts all differ, so a mixed-up name shows in a result such as a folder path. The numbers
// are all 1 and cannot be told apart. The alias lists are empty, and changing a text can break
// tests that expect it.
class TestDefinition : public PluginDefinition {
public:
    String GetManufacturerName() const override { return String("m"); }
    String GetCompanyName() const override { return String("c"); }
    String GetBundleIdPrefix() const override { return String("b"); }
    String GetShortName() const override { return String("s"); }
    String GetProductName() const override { return String("p"); }
    String GetFullName() const override { return String("f"); }
    String GetVersionString() const override { return String("1"); }
    int32_t GetVersionNumber() const override { return 1; }
    int32_t GetBuildNumber() const override { return 1; }
    int32_t GetPluginId() const override { return 1; }
    int32_t GetHostValue1() const override { return 1; }
    uint32_t GetPluginCode() const override { return 1; }
    String GetManufacturerAliases() const override { return {}; }
    uint32_t GetManufacturerCode() const override { return 1; }
    String GetProductAliases() const override { return {}; }
    uint32_t GetSecondaryPluginCode() const override { return 1; }
    uint32_t GetAudioUnitManufacturer() const override { return 1; }
    uint32_t GetAudioUnitSubtype() const override { return 1; }
    int32_t GetHostValue9() const override { return 1; }
    int32_t GetHostValue10() const override { return 1; }
};
