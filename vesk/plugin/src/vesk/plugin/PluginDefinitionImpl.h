/*
 * Answers the framework's questions about the product with fixed values. The getters compute
 * nothing and keep no state, so they can be called in any order and give the same answers each
 * time. PluginFactoryImpl holds one such object and hands out its address through GetDefinition,
 * which is also what GetPluginDefinition returns.
 */
#pragma once

#include "plugincore/PluginDefinition.h"

// The product's identity: every name, code, version and limit hosts and instances read.
class PluginDefinitionImpl : public PluginDefinition {
public:
    String GetManufacturerName() const override { return String("Tolvane"); }
    String GetCompanyName() const override { return String("Tolvane, Inc."); }
    String GetBundleIdPrefix() const override { return String("com.tolvane.audioplugins"); }
    String GetShortName() const override { return String("Vesk2"); }
    String GetProductName() const override { return String("Vesk 2"); }
    String GetFullName() const override { return String("Tolvane Vesk 2"); }
    String GetDisplayName() const override { return String("Vesk 2"); }
    String GetPluginName() const override { return String("Vesk2"); }
    String GetVersionString() const override { return String("2.01"); }
    // A literal of its own, not derived from the version string above, so a new version means
    // editing both.
    int32_t GetVersionNumber() const override { return 2010; }
    int32_t GetBuildNumber() const override { return 363; }
    int32_t GetPluginId() const override { return 101766875; }
    int32_t GetHostValue1() const override { return 1; }
    bool GetHostFlag3() const override { return true; }
    bool GetHostFlag5() const override { return false; }
    bool GetHostFlag6() const override { return false; }
    bool GetHostFlag14() const override { return true; }
    bool GetHostFlag15() const override { return true; }
    // Default-constructed: no maximum is given here, unlike the fixed sizes below.
    checked_value<int32_t> GetMaxEditorWidth() const override { return {}; }
    checked_value<int32_t> GetMaxEditorHeight() const override { return {}; }
    // The same 1080 by 630 as MainWindow's kMinStoredWidth and kMinStoredHeight, which are
    // separate constants. MainWindow does not store a reported size that is below both.
    int32_t GetEditorWidth() const override { return 1080; }
    int32_t GetEditorHeight() const override { return 630; }
    String GetHelpFileName() const override { return String("Vesk 2 Help Documentation.pdf"); }
    int32_t GetHostValue6() const override { return 0; }
    uint32_t GetPluginCode() const override { return FourCC("Vsk2"); }
    int32_t GetHostValue7() const override { return 8192; }
    // Several names in one string, one per line; the product aliases below have the same form.
    String GetManufacturerAliases() const override { return String("Tolvane, Inc.\nTolvane Inc\nTolvane\nKvmr\nKv"); }
    uint32_t GetManufacturerCode() const override { return FourCC("Kvmr"); }
    String GetProductAliases() const override { return String("Tolvane Vesk 2\nVesk 2\nVSK2\nVK2\nQ"); }
    uint32_t GetSecondaryPluginCode() const override { return FourCC("QV21"); }
    int32_t GetHostValue8() const override { return 2048; }
    // Audio Unit hosts identify a component by type, subtype and manufacturer together, so
    // changing one of the three makes it a different plug-in to them and saved sessions no longer
    // find it. "aumu" is the type for instruments.
    uint32_t GetAudioUnitType() const override { return FourCC("aumu"); }
    uint32_t GetAudioUnitManufacturer() const override { return FourCC("Kvmr"); }
    uint32_t GetAudioUnitSubtype() const override { return FourCC("Vsk2"); }
    String GetAudioUnitName() const override { return String("Vesk 2"); }
    int32_t GetHostValue9() const override { return 0; }
    int32_t GetHostValue10() const override { return 0; }
    String GetDebugMapPath() const override { return String("/Vesk/plugin/build/Win32/Debug_KvVesk2/KvVesk2.map"); }
    int32_t GetHostValue12() const { return 0; }
    int32_t GetHostValue13() const { return 0; }
};
