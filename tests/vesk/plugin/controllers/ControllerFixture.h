/*
 * Runs the real Vesk element set on a reference host for controller tests, with its settings in a
 * private store and a fake root view that records its callbacks. SetUp clears stored options, then
 * a test calls Build to create and configure the set. Contents, Element, Controller, Publish and
 * AttachView all reach through that set, so Build must come first. The view appends to the
 * fixture's log, which tests compare with the calls they expect.
 */
#pragma once

#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/modulation/ModRoutingController.h"

#include "ui/core/Canvas.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"

#include "kvbase/util/io/ConfigFile.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ControllerTest {

// A root view that writes down what it is told, one name per call.
class FakeView : public UI::VeskViewBase {
public:
    // The vector is held by reference, so it must outlive the view.
    explicit FakeView(std::vector<std::string>& log) : log_(log) {}
    void OnDockedPanelChanged() override { log_.push_back("docked panel"); }
    void OnPoolSelected() override { log_.push_back("pool selected"); }
    void OnMacroViewVisibilityChanged() override { log_.push_back("macro view"); }
    void OnPresetBrowserDockingChanged() override { log_.push_back("preset browser docking"); }
    void OnUndockedMixerVisibilityChanged() override { log_.push_back("undocked mixer"); }
    void OnUndockedPresetBrowserVisibilityChanged() override { log_.push_back("undocked preset browser"); }
    void OnModViewChanged() override { log_.push_back("mod view"); }
    void OnMIDILearnModeChanged() override { log_.push_back("midi learn mode"); }
    void Refresh() override { log_.push_back("refresh"); }
    void OnPoolSampleChanged(uint32_t pool) override { log_.push_back("sample " + std::to_string(pool)); }
    void Relayout() override { log_.push_back("relayout"); }
    void CloseAllPopups() override { log_.push_back("close popups"); }

private:
    std::vector<std::string>& log_;
};

// The real element set on a reference host, its settings in this test's own hive.
class Fixture : public ::testing::Test, protected TestHive::Private {
protected:
    static constexpr const char* kStoreRoot = "SOFTWARE/Tolvane/ControllerTest";

    // A new set, configured.
    void Build(float rate = 44100.0f)
    {
        // The outgoing root controller lets go of the view before its set is replaced; a test that
        // wants callbacks from the new one calls AttachView again.
        if (set)
            Controller().SetView(nullptr);
        // The new set is created before the assignment destroys the old one, and Configure runs
        // only once the old one is gone.
        set = DSP::Vesk::CreateDSPSet(&store, nullptr, &host, nullptr, 0, UI::MakeEditorObjects);
        set->Configure(rate, 1);
    }
    DSP::Vesk::VeskDSPSetContents& Contents()
    {
        // The cast is unchecked and relies on the set having come from the Vesk CreateDSPSet in
        // Build.
        return static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents());
    }
    DSP::Vesk::VeskElement& Element() { return *Contents().GetVeskElement(); }
    UI::VeskController& Controller() { return *Contents().GetRootController(); }
    // Publishes the set as the editor main window does: "dsp", "DSPSet" and "routing".
    void Publish(UI::Canvas& canvas)
    {
        // The casts fix the stored pointer type: a std::any is read back only by its exact type,
        // so a plain DSPSet pointer would not be found as KeyValueCoding.
        canvas.SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(set.get()));
        canvas.SetValueForKey("DSPSet", static_cast<Controller::KeyValueCoding*>(set.get()));
        canvas.SetValueForKey("routing", static_cast<Controller::KeyValueCoding*>(Contents().GetModRouting().get()));
    }
    // Registers the fake view with the current root controller.
    void AttachView() { Controller().SetView(&view); }

    void SetUp() override
    {
        for (const char* key : {"VennicRTInstances", "VennicRTOctaves", "VennicRTHighQuality", "LastSelectedPool",
                                "LastSelectedDockedPanel", "SAHostTempo"})
            store.DeleteValue(String(key));
    }
    void TearDown() override
    {
        // The view member is destroyed before the set, so it is unregistered while both still
        // exist. A test that never called Build has no set.
        if (set)
            Controller().SetView(nullptr);
    }

    // Members are destroyed in reverse order, so the store and host, whose addresses the set was
    // given, outlive it, and the log outlives the view.
    Util::ConfigFile store {String(kStoreRoot)};
    DSP::ReferenceElementHost host;
    std::unique_ptr<DSP::DSPSet> set;
    std::vector<std::string> log;
    FakeView view {log};
};

} // namespace ControllerTest
