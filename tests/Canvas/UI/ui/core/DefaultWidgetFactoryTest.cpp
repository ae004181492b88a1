/*
 * Checks the record of functions through which the toolkit makes its standard widgets. A filled
 * record stands for the process-wide one, and a canvas takes chosen creators from it one at a
 * time. A creator that was not set or not copied makes null, so callers must be ready for that.
 * What a creator returns belongs to the caller, here held in unique_ptrs.
 */
#include "ui/core/DefaultWidgetFactory.h"

#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/FocusIndicator.h"
#include "ui/core/Frame.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The frame keeps to the canvas it is built on, so the canvas is declared first and goes last.
// Widgets made inside a test are locals and are gone before both.
struct FactoryRecord : ::testing::Test, TestHive::Private {
    // A record as the product fills it, every creator set.
    static UI::DefaultWidgetFactory Filled()
    {
        UI::DefaultWidgetFactory record;
        record.Clear();
        record.SetFocusIndicatorCreator([](UI::Frame* f, UI::Window* p) { return new UI::FocusIndicator(f, p); })
            .SetPushButtonCreator([](UI::Frame* f, UI::Window* p, const String& name, const String&) {
                return new UI::Window(f, p, name);
            })
            .SetScrollBarCreator([](UI::Frame* f, UI::Window* p, const String& name, bool vertical) {
                auto* bar = new UI::Window(f, p, name);
                // The direction is stored as metric 0, which lets a test see that the vertical
                // flag reached the creator.
                bar->SetMetric(0, vertical ? 1 : 0, false);
                return bar;
            })
            .SetComboBoxCreator([](UI::Frame*, UI::Window*, const String&, const String&, int) { return nullptr; })
            .SetComboBoxPopupCreator([](UI::Native::HostWindow*, UI::Window* combo) {
                return new UI::Window(combo->GetFrame(), nullptr, "Popup");
            })
            .SetCheckBoxCreator([](UI::Frame*, UI::Window*, const String&, const String&) { return nullptr; })
            .SetEditBoxCreator(
                [](UI::Frame* f, UI::Window* p, const String& name) { return new UI::Window(f, p, name); });
        return record;
    }
    UI::Canvas canvas {"Test"};
    UI::Frame frame {&canvas};
};

TEST_F(FactoryRecord, EmptyCreatorsMakeNothing)
{
    // A new canvas starts with no creators, so even null arguments are harmless: nothing is
    // called.
    const UI::DefaultWidgetFactory& empty = canvas.GetDefaultWidgetFactory();
    EXPECT_EQ(empty.CreateFocusIndicator(&frame, nullptr), nullptr);
    EXPECT_EQ(empty.CreateScrollBar(&frame, nullptr, "View Vertical ScrollBar", true), nullptr);
    EXPECT_EQ(empty.CreateComboBoxPopup(nullptr, nullptr), nullptr);
}

TEST_F(FactoryRecord, ACanvasCopiesOnlyTheCreatorsTheToolkitUses)
{
    const UI::DefaultWidgetFactory process = Filled();
    UI::DefaultWidgetFactory& record = canvas.GetDefaultWidgetFactory();
    record.CopyFocusIndicatorCreator(process);
    record.CopyScrollBarCreator(process);
    record.CopyComboBoxPopupCreator(process);
    // The source record has working creators for both of these; null shows that copying the other
    // three did not bring them along.
    EXPECT_EQ(record.CreatePushButton(&frame, nullptr, "Button", "OK"), nullptr);
    EXPECT_EQ(record.CreateEditBox(&frame, nullptr, "Edit"), nullptr);

    std::unique_ptr<UI::Window> bar(record.CreateScrollBar(&frame, nullptr, "View Vertical ScrollBar", true));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetName(), "View Vertical ScrollBar");
    EXPECT_EQ(bar->GetMetrics(), (std::vector<int> {1}));
    // Declared before the popup, so the popup is destroyed first.
    UI::Window combo(&frame, nullptr, "Combo");
    std::unique_ptr<UI::Window> popup(record.CreateComboBoxPopup(nullptr, &combo));
    EXPECT_NE(popup, nullptr);
    std::unique_ptr<UI::FocusIndicator> indicator(record.CreateFocusIndicator(&frame, nullptr));
    EXPECT_NE(indicator, nullptr);

    // Copies are independent; clearing one leaves the other.
    UI::DefaultWidgetFactory copy(record);
    // The record is a reference, so this empties the canvas's own one.
    record.Clear();
    EXPECT_EQ(record.CreateScrollBar(&frame, nullptr, "X", false), nullptr);
    std::unique_ptr<UI::Window> again(copy.CreateScrollBar(&frame, nullptr, "X", false));
    EXPECT_NE(again, nullptr);
}

} // namespace
