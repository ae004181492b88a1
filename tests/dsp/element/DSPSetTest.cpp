#include "dsp/element/DSPSet.h"

#include "dsp/element/ElementDispatcher.h"
#include "dsp/element/ElementDispatcherTestSupport.h"
#include "dsp/element/MeterSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "dsp/element/ReferenceHolderElement.h"

#include "kvbase/util/params/FloatParam.h"
#include "kvbase/util/params/PersistentParamsHolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

class LoggingElement : public DSP::ElementDispatcher {
public:
    LoggingElement(DSP::ElementHost* host, const String& name, float rate, uint32_t format, Log& log)
        : ElementDispatcher(host, name, rate, format, 0, 0, 1), log_(log)
    {
        AddFloatParam(0, String("gain"), {0.0f, 1.0f}, 0.5f, &gain_);
        FinishParamRegistration();
    }
    void ServiceUICommands() override
    {
        log_.push_back("service " + std::string(GetName().CStr()));
        ElementDispatcher::ServiceUICommands();
    }
    bool CanReconfigure() override { return reconfigurable; }
    void PollParameterChanges() override
    {
        log_.push_back("poll " + std::string(GetName().CStr()));
        ElementDispatcher::PollParameterChanges();
    }

    bool reconfigurable = false;

private:
    Log& log_;
    float gain_ = 0.0f;
};

// Builds "Zeta" before "Alpha", then the reference holder, so the walks' name order
// differs from the build order.
class TestContents : public DSP::DSPSet::Contents {
public:
    explicit TestContents(Log& log) : log_(log) {}

    void OnSetCreated(DSP::DSPSet&) override { log_.push_back("created"); }
    void Configure(DSP::DSPSet& set, float rate, uint32_t format) override
    {
        ++configures;
        auto build = [this](const char* name) {
            return [this, name](DSP::ElementHost* host, float r, uint32_t f) {
                return std::make_shared<LoggingElement>(host, String(name), r, f, log_);
            };
        };
        set.GetOrCreateElement(String("Zeta"), zeta, rate, format, build("Zeta"));
        set.GetOrCreateElement(String("Alpha"), alpha, rate, format, build("Alpha"));
        holder = set.GetOrCreateReferenceHolder(rate, format);
    }
    void AfterServiceUI() override { log_.push_back("after"); }

    int configures = 0;
    std::shared_ptr<LoggingElement> zeta;
    std::shared_ptr<LoggingElement> alpha;
    std::shared_ptr<DSP::ReferenceHolderElement> holder;

private:
    Log& log_;
};

class DSPSetTest : public ::testing::Test {
protected:
    DSPSetTest()
    {
        auto owned = std::make_unique<TestContents>(log);
        contents = owned.get();
        set = std::make_unique<DSP::DSPSet>(&host, std::move(owned));
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : set->GetElements())
            names.emplace_back(entry.first.CStr());
        return names;
    }

    DSPTest::EditRecordingHost host;
    Log log;
    TestContents* contents = nullptr;
    std::unique_ptr<DSP::DSPSet> set;
};

TEST_F(DSPSetTest, ConfiguresOnlyForStereoAndANewRate)
{
    EXPECT_EQ(log, Log {"created"});
    set->Configure(48000.0f, 2);
    EXPECT_EQ(contents->configures, 0);
    EXPECT_TRUE(set->GetElements().empty());

    set->Configure(48000.0f, 1);
    set->Configure(48000.0f, 1);
    set->Configure(48000.0f, 2);
    EXPECT_EQ(contents->configures, 1);
    EXPECT_EQ(Names(), (std::vector<std::string> {"Alpha", "ZZZ_REF_HOLDER", "Zeta"}));
    EXPECT_EQ(set->GetElement(String("ZZZ_REF_HOLDER"))->GetName(), String("RefHolderElement"));
    EXPECT_FALSE(set->GetElement(String("Nothing")));
    EXPECT_EQ(set->GetElements().size(), 3u);
}

TEST_F(DSPSetTest, WalksGoInNameOrder)
{
    set->Configure(44100.0f, 1);
    log.clear();
    set->ServiceUI();
    set->PollParameterChanges();
    EXPECT_EQ(log, (Log {"service Alpha", "service Zeta", "after", "poll Alpha", "poll Zeta"}));
}

TEST_F(DSPSetTest, KeyPathsReachTheControllersOfTheCurrentElements)
{
    set->Configure(44100.0f, 1);
    EXPECT_EQ(set->AllKeys(), (std::set<String> {String("Alpha"), String("ZZZ_REF_HOLDER"), String("Zeta")}));
    EXPECT_FALSE(set->ValueForKey(String("Beta")).has_value());
    EXPECT_EQ(set->AllKeys().count(String("Beta")), 0u);

    std::any value = set->ResolveKeyPath(String("Alpha.gain"));
    auto* const* param = std::any_cast<Controller::FloatParam*>(&value);
    ASSERT_TRUE(param && *param);
    EXPECT_EQ((*param)->GetValue(), 0.5f);

    // The holder's parameter follows the rebuilt element.
    const auto holder = set->GetParamsHolder(String("Alpha"));
    const std::shared_ptr<LoggingElement> oldAlpha = contents->alpha;
    set->Configure(48000.0f, 1);
    EXPECT_NE(contents->alpha, oldAlpha);
    EXPECT_EQ(set->GetParamsHolder(String("Alpha")), holder);
    contents->alpha->SetFloatParamValue(1, 0, 0.25f);
    value = set->ResolveKeyPath(String("Alpha.gain"));
    param = std::any_cast<Controller::FloatParam*>(&value);
    ASSERT_TRUE(param && *param);
    EXPECT_EQ((*param)->GetValue(), 0.25f);
    EXPECT_FALSE(set->ResolveKeyPath(String("Alpha.nothing")).has_value());
}

TEST_F(DSPSetTest, AGestureOnAKeyPathParameterMovesToTheRebuiltElement)
{
    set->Configure(44100.0f, 1);
    std::any value = set->ResolveKeyPath(String("Alpha.gain"));
    auto* const* param = std::any_cast<Controller::FloatParam*>(&value);
    ASSERT_TRUE(param && *param);
    auto gesture = (*param)->Grab();
    const std::weak_ptr<LoggingElement> oldAlpha = contents->alpha;

    set->Configure(48000.0f, 1);
    // The old element's gesture ended while it still lived; the new one's began.
    EXPECT_TRUE(oldAlpha.expired());
    EXPECT_EQ(host.edits, (Log {"Begin Alpha.gain", "End Alpha.gain", "Begin Alpha.gain"}));
    Controller::FloatParam* current = contents->alpha->GetFloatController(String("gain"));
    ASSERT_TRUE(current);
    EXPECT_TRUE(current->IsGrabbed());
    (*param)->SetValue(0.75f);
    EXPECT_EQ(contents->alpha->GetFloatParamValue(1, 0), 0.75f);

    gesture.reset();
    EXPECT_EQ(host.edits,
              (Log {"Begin Alpha.gain", "End Alpha.gain", "Begin Alpha.gain", "Perform Alpha.gain", "End Alpha.gain"}));
    EXPECT_FALSE(current->IsGrabbed());
}

TEST_F(DSPSetTest, ARateChangeRebuildsEveryElementAndTellsObservers)
{
    Log events;
    auto observe = [&events](const char* what) {
        return [&events, what](const String& name, const std::shared_ptr<DSP::Element>& element) {
            events.push_back(std::string(what) + " " + name.CStr() + " " + element->GetName().CStr());
        };
    };
    set->Configure(44100.0f, 1);
    const DSP::ElementMap before = set->GetElements();
    set->ElementRemoving().connect(observe("removing"));
    set->ElementAdding().connect(observe("adding"));
    set->ElementAdded().connect(observe("added"));

    set->Configure(48000.0f, 1);
    for (const auto& [name, element] : set->GetElements()) {
        EXPECT_NE(element, before.at(name)) << name;
        EXPECT_EQ(element->GetSampleRate(), 48000.0f);
    }
    EXPECT_EQ(events, (Log {"removing Zeta Zeta", "adding Zeta Zeta", "added Zeta Zeta", "removing Alpha Alpha",
                            "adding Alpha Alpha", "added Alpha Alpha", "removing ZZZ_REF_HOLDER RefHolderElement",
                            "adding ZZZ_REF_HOLDER RefHolderElement", "added ZZZ_REF_HOLDER RefHolderElement"}));
    // The old elements went with their last reference.
    for (const auto& [name, element] : before)
        EXPECT_EQ(element.use_count(), 1) << name;
}

TEST_F(DSPSetTest, AnElementThatCanReconfigureIsKept)
{
    set->Configure(44100.0f, 1);
    const auto alpha = contents->alpha;
    const auto zeta = contents->zeta;
    alpha->reconfigurable = true;
    int removed = 0;
    set->ElementRemoving().connect([&removed](const String&, const std::shared_ptr<DSP::Element>&) { ++removed; });

    set->Configure(48000.0f, 1);
    EXPECT_EQ(contents->alpha, alpha);
    EXPECT_EQ(alpha->GetSampleRate(), 48000.0f);
    EXPECT_EQ(set->GetElement(String("Alpha")), alpha);
    EXPECT_NE(contents->zeta, zeta);
    EXPECT_EQ(removed, 2) << "Zeta and the reference holder";
}

TEST_F(DSPSetTest, MeterSetAnswersByTheElementsOwnName)
{
    set->Configure(44100.0f, 1);
    const auto meters = set->GetMeterSet();
    ASSERT_TRUE(meters);
    EXPECT_EQ(meters->AllKeys(), (std::set<String> {String("Alpha"), String("RefHolderElement"), String("Zeta")}));
    std::any value = meters->ValueForKey(String("Alpha"));
    auto* const* collection = std::any_cast<Controller::KeyValueCoding*>(&value);
    ASSERT_TRUE(collection && *collection);
    EXPECT_TRUE((*collection)->AllKeys().empty());
    EXPECT_FALSE(meters->ValueForKey(String("ZZZ_REF_HOLDER")).has_value());
}

} // namespace
