#pragma once

#include "vesk/sampleeditor/EditorSelectionMouseHandler.h"

#include "EditorScales.h"
#include "PoolDelegateFake.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "platform/window/Messages.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "vesk/ui/VeskPalette.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

// A pool of 1000 samples (unless given) seen whole over 1000 columns (column x is sample x), its lanes
// linear from 0 Hz at the bottom to 22050 Hz at the top, under a stand-in for the overlay.
struct HandlerFixture : testing::Test {
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 221;

    explicit HandlerFixture(int lanes = 1, uint64_t length = 1000)
    {
        EditorScales::ShowWhole(pool.time, length, kWidth);
        EditorScales::LinearLanes(pool.freq, lanes, kHeight);
        canvas.SetPalette(std::make_unique<UI::VeskPalette>());
        overlay.SetBounds(0, 0, kWidth, kHeight);
        handler = std::make_unique<UI::EditorSelectionMouseHandler>(&frame, &overlay, "Overlay Mouse Handler", &pool);
        handler->SetBounds(0, 0, kWidth, kHeight);
        handler->OnViewChanged();
        ended = handler->SelectionGestureEnded.connect([this] { ++gestures; });
    }

    // Held from now until the next call: the frame sees them with a key event, the handler's
    // mouse events below carry them.
    void Keys(bool shift, bool ctrl, bool alt)
    {
        held = (shift ? UI::MouseFlag::kShift : 0u) | (ctrl ? UI::MouseFlag::kCtrl : 0u) |
               (alt ? UI::MouseFlag::kAlt : 0u);
        frame.DispatchKeyEvent(0, 0, 0, held, false);
    }
    // Press at the first point, move through the others, release at the last.
    void Gesture(std::initializer_list<UI::Point> points)
    {
        const UI::Point* p = points.begin();
        handler->HandleMouseDown(*p, UI::MouseFlag::kLeft | held);
        for (++p; p != points.end(); ++p)
            handler->OnMouseMove(TestMouse::Move(*p, UI::MouseFlag::kLeft | held));
        handler->OnMouseUp(TestMouse::Up(*(points.end() - 1)));
    }
    // The row of a frequency in a lane.
    int Row(double hz, int lane = 0) const { return pool.freq.ValueToPixelRounded(lane, hz, true).value; }
    void Select(double t0, double t1, double f0, double f1)
    {
        pool.ApplySelection(std::make_shared<DSP::Region>(t0, t1, f0, f1, 20.0f));
    }
    void SelectTwo()
    {
        Math::PolygonBag bag;
        DSP::Region(100, 199, 2000, 6000, 20.0f)
            .GetPolygonBag()
            .SimplifyAndApplyOperation({{{500, 2000}, {500, 6000}, {599, 6000}, {599, 2000}, {500, 2000}}},
                                       Math::PolygonBag::SetOp::Union, bag);
        pool.ApplySelection(std::make_shared<DSP::Region>(bag, 20.0f));
    }
    value_range<double> SelectedTime() const
    {
        return pool.selection ? pool.selection->GetPolygonBag().GetBoundsX() : value_range<double> {1.0, 0.0};
    }

    HeadlessWindows windows;
    UI::Canvas canvas {"SampleEditor", 0, 0, String(), "UI/Layout"};
    UI::Frame frame {&canvas};
    UI::Window overlay {&frame, nullptr, "Overlay"};
    PoolDelegateFake pool;
    std::unique_ptr<UI::EditorSelectionMouseHandler> handler;
    int gestures = 0;
    unsigned held = 0;
    boost::signals2::scoped_connection ended;
};
