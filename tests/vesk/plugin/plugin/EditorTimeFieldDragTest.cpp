// Test labels: editor slow
// The time strip's fields dragged through the editor opened on the entry point: the loop fields
// and the start offset move by half the samples a pixel column of the pool's display shows, so
// their steps follow the zoom; the cross-fade keeps its fixed ten per pixel. (The delay field lies
// past the strip's right edge at the editor's smallest size, where no press reaches it.)
#include "EditorSceneFixture.h"

#include "vesk/display/TimeScale.h"
#include "vesk/views/TimeView.h"
#include "vesk/widgets/VeskDoubleScrubText.h"
#include "vesk/widgets/VeskScrubText.h"

namespace {

constexpr int kPixels = 12;

class EditorTimeFieldDrag : public EditorSceneFixture {
protected:
    void SetUp() override
    {
        EditorSceneFixture::SetUp();
        BringInScene(PluginHost::Selection {0.5, 2.0, 200.0, 3000.0});
        OpenEditor();
    }
    UI::TimeView& Time() { return *Window()->GetRootView()->GetPanels().time; }
    UI::TimeScale& Scale() { return Pool()->GetPoolController()->GetTimeScale(); }
    double ValueOf(int id)
    {
        UI::Window* field = Time().GetField(id);
        if (auto* loop = dynamic_cast<UI::VeskDoubleScrubText*>(field))
            return loop->GetValue();
        return dynamic_cast<UI::VeskScrubText&>(*field).GetValue();
    }
    // A left press on the field, a move kPixels to the right and the release, as the host hands
    // them on (opcode 30); the change of the field's value.
    double Drag(int id)
    {
        const UI::Window& field = *Time().GetField(id);
        const UI::Point at = field.GetAbsolutePosition();
        const UI::Point from {at.x + 4, at.y + 5}, to {from.x + kPixels, from.y};
        const double before = ValueOf(id);
        for (const auto& [type, point, buttons] :
             {std::tuple {6u, from, 0u}, {0u, from, 1u}, {6u, to, 1u}, {1u, to, 0u}}) {
            KvMouseRecord record {point.x, point.y, 0, type, buttons, 0, 0};
            EXPECT_EQ(Call(30, 1, slot, &record), kPluginOk);
        }
        Tick();
        return ValueOf(id) - before;
    }
    // Half the samples one pixel column of the pool's display shows.
    double HalfColumn()
    {
        const auto visible = Scale().GetVisibleRange();
        return double(visible.last - visible.first + 1) / Scale().GetPixelWidth() * 0.5;
    }
};

TEST_F(EditorTimeFieldDrag, StepsFollowThePoolsZoomUnlessFixed)
{
    ASSERT_GT(Scale().GetPixelWidth(), 100);
    const uint64_t length = Scale().GetLength();
    ASSERT_GT(length, 100000u);
    const struct {
        int id;
        const char* name;
        bool zoomed; // else ten per pixel
    } fields[] = {{1, "loop start", true}, {2, "loop end", true}, {3, "start offset", true}, {4, "cross-fade", false}};
    // The whole sample, then a tenth of it.
    const value_range<unsigned long long> wholes[] = {{0, length - 1}, {0, length / 10 - 1}};
    std::vector<double> moved[2];
    for (int zoom = 0; zoom < 2; ++zoom) {
        Scale().SetVisibleRange(wholes[zoom]);
        Tick();
        const double step = HalfColumn();
        for (const auto& f : fields) {
            SCOPED_TRACE(std::string(f.name) + (zoom ? ", zoomed in" : ", whole sample"));
            const double change = Drag(f.id);
            moved[zoom].push_back(change);
            // The loop fields keep whole samples.
            EXPECT_NEAR(change, kPixels * (f.zoomed ? step : 10.0), 1.0);
        }
    }
    for (size_t i = 0; i < std::size(fields); ++i) {
        SCOPED_TRACE(fields[i].name);
        if (fields[i].zoomed)
            EXPECT_NEAR(moved[0][i] / moved[1][i], 10.0, 0.2) << "a tenth of the samples in view, a tenth of the step";
        else
            EXPECT_EQ(moved[0][i], moved[1][i]);
    }
}

} // namespace
