/*
 * Checks which part of an LFO's wavetable the display controller shows. The shape, taken from the
 * parameter or from live meter results, is turned into a frame, and the frame into an inclusive
 * range of sample positions sent to the view. The fake proxy supplies tables and meters while the
 * fake view records what it is given; parameters and the selection come from the fixture's
 * element. A test constructs the controller, calls Attach and then reads the recorded ranges and
 * lengths.
 */
#include "ControllerFixture.h"

#include "vesk/plugin/instrument/WavetableTestSupport.h"

#include "vesk/controllers/LFOVizController.h"
#include "vesk/display/AudioDisplaySource.h"
#include "vesk/synth/element/VeskElementProxy.h"

#include "kvbase/util/params/EnumParam.h"
#include "kvbase/util/params/FloatParam.h"

#include <limits>
#include <map>
#include <stdexcept>

namespace {

using MeterResults::ModResult;

// The element's editor interface with wavetables the test chooses and no meters but LFO 0's.
class FakeProxy : public DSP::Vesk::VeskElementProxy {
public:
    bool SetLFOWavetable(const String&, uint32_t) override { return false; }
    String GetLFOWavetableName(uint32_t) const override { return String(); }
    bool IsLFOWavetableMissing(uint32_t) const override { return false; }
    std::shared_ptr<Instrument::Wavetable> GetLFOWavetable(uint32_t lfo) override
    {
        auto found = tables.find(lfo);
        return found == tables.end() ? nullptr : found->second;
    }
    checked_value<double> GetTempo() const override { return {}; }
    std::shared_ptr<ModMeterDelegate> GetModMeterDelegate(const String& key) override
    {
        // The key is noted before the throw, so a test can see a request that failed. The
        // controller has to cope with the exception, as selecting LFO 3 leads here.
        asked.push_back(key.CStr());
        if (key == "LFO0_Shape")
            return shape;
        throw std::out_of_range("no meter");
    }

    std::map<uint32_t, std::shared_ptr<Instrument::Wavetable>> tables;
    std::shared_ptr<ModMeterDelegate> shape;
    std::vector<std::string> asked;
};

class FakeWavetableView : public UI::LFOWavetableViewBase {
public:
    void SetSource(std::shared_ptr<UI::AudioDisplaySource> s, uint64_t length) override
    {
        // A length is added on every call, even for a null source, so the size of lengths counts
        // the calls.
        source = s;
        lengths.push_back(length);
    }
    void SetVisibleRange(const value_range<uint64_t>& range) override { ranges.push_back(range); }

    std::shared_ptr<UI::AudioDisplaySource> source;
    std::vector<uint64_t> lengths;
    std::vector<value_range<uint64_t>> ranges;
};

class LFOVizControllerTest : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Build();
        // 256 frames of 8 samples for LFO 0, 4 of 2 for LFO 3.
        proxy.tables[0] = WavetableTest::Make(8, 256, 44100.0f, [](uint32_t w, uint32_t) { return float(w); });
        proxy.tables[3] = WavetableTest::Make(2, 4, 44100.0f, [](uint32_t, uint32_t) { return 0.0f; });
        proxy.shape = Element().GetModMeterDelegate(String("LFO0_Shape"));
        Shape(0).SetValue(0.0f);
    }
    Controller::FloatParam& Shape(uint32_t lfo)
    {
        return *Element().GetFloatController(String("LFO%1_Shape").ArgUInt(lfo));
    }
    void Deliver(std::vector<std::pair<float, bool>> values)
    {
        // The batch holds pointers into results, so the vector gets its full size first and is not
        // resized while the batch is in use. Each pair is value and present, with the newest
        // result last.
        std::vector<ModResult> results(values.size());
        UI::LFOVizController::Batch batch;
        for (size_t i = 0; i < values.size(); ++i) {
            results[i].value = values[i].first;
            results[i].present = values[i].second;
            batch.push_back(&results[i]);
        }
        viz->DeliverResults(batch, {});
    }
    value_range<uint64_t> Shown() const { return view.ranges.back(); }

    FakeProxy proxy;
    FakeWavetableView view;
    // Declared after the proxy and the view it points to, so it is destroyed before them.
    std::unique_ptr<UI::LFOVizController> viz;
};

TEST_F(LFOVizControllerTest, TheShapeChoosesTheFrameRoundedHalfAwayFromZero)
{
    viz = std::make_unique<UI::LFOVizController>(&Element(), &proxy, proxy.shape.get(), &view);
    viz->Attach();
    ASSERT_NE(view.source, nullptr);
    EXPECT_EQ(view.lengths.back(), 2048u);
    EXPECT_EQ(view.source->GetLength(), 2048u);
    EXPECT_EQ(view.source->GetNumChannels(), 1u);
    EXPECT_EQ(view.source->GetSampleRate(), 44100.0f);
    struct Case {
        float shape;
        uint64_t frame;
    };
    // With 256 frames the shape is scaled by 255: 0.5 gives 127.5 and so frame 128, samples 1024
    // to 1031; 0.25 gives 63.75 and so frame 64.
    for (const Case c : {Case {0.0f, 0}, Case {0.5f, 128}, Case {1.0f, 255}, Case {0.25f, 64}}) {
        SCOPED_TRACE(c.shape);
        Shape(0).SetValue(c.shape);
        EXPECT_EQ(Shown(), (value_range<uint64_t> {8 * c.frame, 8 * c.frame + 7}));
    }
    // A metered value outside 0-1 shows an end frame, never a place past the wavetable.
    for (const Case c : {Case {2.0f, 255}, Case {-1.0f, 0}, Case {std::numeric_limits<float>::quiet_NaN(), 0}}) {
        SCOPED_TRACE(c.shape);
        // Called directly, so the value does not pass through the parameter first. 2.0 ends at
        // samples 2040 to 2047, and NaN falls back to samples 0 to 7.
        viz->ShowShape(c.shape);
        EXPECT_EQ(Shown(), (value_range<uint64_t> {8 * c.frame, 8 * c.frame + 7}));
    }
}

TEST_F(LFOVizControllerTest, LiveResultsOverrideTheShapeUntilTheFirstInactiveOne)
{
    viz = std::make_unique<UI::LFOVizController>(&Element(), &proxy, proxy.shape.get(), &view);
    viz->Attach();
    Shape(0).SetValue(0.5f);
    Deliver({{0.0f, true}, {1.0f, true}}); // only the newest counts
    EXPECT_TRUE(viz->IsLive());
    EXPECT_EQ(Shown().first, 8u * 255);
    const size_t shown = view.ranges.size();
    Shape(0).SetValue(0.0f); // ignored while live
    EXPECT_EQ(view.ranges.size(), shown);
    // The newest result is inactive, so the 1.0 before it is not drawn: exactly one range is
    // added, from the parameter's 0.0.
    Deliver({{1.0f, true}, {0.0f, false}});
    EXPECT_FALSE(viz->IsLive());
    EXPECT_EQ(Shown().first, 0u); // back to the parameter, once
    Deliver({{0.0f, false}});
    EXPECT_EQ(view.ranges.size(), shown + 1);
}

TEST_F(LFOVizControllerTest, SelectingAnLFOFollowsItsMeterWavetableAndShape)
{
    viz = std::make_unique<UI::LFOVizController>(&Element(), &proxy, proxy.shape.get(), &view);
    viz->Attach();
    EXPECT_EQ(proxy.shape->GetSubscriberCount(), 1);
    Deliver({{1.0f, true}});
    // Changing the selection drops the live state, releases the old meter and loads the new table,
    // whose 4 frames of 2 samples give a length of 8. Shape 1.0 then means frame 3, samples 6 and
    // 7.
    Element().GetEnumController(String("Selected_LFO"))->SetValue(3);
    EXPECT_EQ(proxy.asked.back(), "LFO3_Shape");
    EXPECT_EQ(proxy.shape->GetSubscriberCount(), 0); // no meter for LFO 3: nothing watched
    EXPECT_FALSE(viz->IsLive());
    EXPECT_EQ(viz->GetDisplayedLFO(), 3u);
    EXPECT_EQ(viz->GetShapeParam(), &Shape(3));
    EXPECT_EQ(view.lengths.back(), 8u);
    Shape(3).SetValue(1.0f);
    EXPECT_EQ(Shown(), (value_range<uint64_t> {6, 7}));

    // Another LFO's wavetable changes nothing; the selected one without a table clears the view.
    const size_t sources = view.lengths.size();
    proxy.GetLFOWavetableChangedSignal()(1);
    EXPECT_EQ(view.lengths.size(), sources);
    proxy.tables.erase(3);
    proxy.GetLFOWavetableChangedSignal()(3);
    EXPECT_EQ(view.source, nullptr);
    EXPECT_EQ(view.lengths.back(), 0u);
    viz.reset();
}

} // namespace
