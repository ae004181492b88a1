/*
 * Draws an enlarged copy of the pixels of another frame's bitmap and lets the user measure and
 * pick colours in it. Each Draw grabs the target's bitmap, ComputeSourceRect picks the source_
 * rectangle and scale_, DrawPixels centres the enlarged image and stores its place in view_, and
 * the grid, rulers, measured rectangle and read-out are laid over it from those three values. The
 * mouse handlers turn window positions back into source pixels with the same three, so they work
 * on what was drawn last. While the freeze parameter is off, the target's mouse position drives
 * the view; while it is on, clicks and drags set the measured points and a new target has to wait.
 */
#include "ui/design/PixelZoom.h"

#include "kvbase/util/Clipboard.h"
#include "kvbase/util/params/BoolParamConfigFile.h"
#include "kvbase/util/params/BoolParamMemory.h"
#include "kvbase/util/params/FloatParamConfigFile.h"
#include "ui/composite/SimpleSliderGroup.h"
#include "ui/controls/CheckBox.h"
#include "ui/core/AGGRenderer.h"
#include "ui/core/Canvas.h"
#include "ui/core/Cursor.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/ScreenCapture.h"
#include "ui/design/Design.h"
#include "ui/design/DesignGeometry.h"
#include "ui/platform/NativeMenu.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

SimpleSliderGroup* NewSlider(Frame* frame, Window* parent, const char* name, const char* label, const char* unit,
                             Controller::FloatParam* param)
{
    auto* slider = new SimpleSliderGroup(frame, parent, name, label, Orientation::kHorizontal, param);
    slider->SetUnitLabelText(unit);
    slider->SetUnitLabelOffsets(19, 0);
    // No decimals are needed: Scale() and DrawRulers round these parameters to whole pixels before
    // using them.
    slider->SetDecimals(0);
    return slider;
}

// Gives exactly two upper-case digits taken from the low eight bits, so 5 becomes "05" and 172
// becomes "AC". Higher bits are ignored.
String Hex2(unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    const char text[] = {digits[(value >> 4) & 15], digits[value & 15], 0};
    return String(text);
}

// Red, green and blue from a 0xAARRGGBB value; alpha is dropped. 0xFF336699 gives 51, 102 and 153.
std::array<unsigned, 3> Channels(uint32_t colour)
{
    return {(colour >> 16) & 255u, (colour >> 8) & 255u, colour & 255u};
}

} // namespace

PixelZoom::PixelZoom(Frame* frame, Window* parent, Util::ConfigFile* settings) : Window(frame, parent, "PixelZoom")
{
    timer_ = frame->StartTimer(this, 50, true);
    zoom_ = std::make_unique<Controller::FloatParamConfigFile>(8.0f, 4.0f, 32.0f, settings, "PixelZoomFactor");
    zoomSlider_ = NewSlider(frame, this, "Zoom Factor Slider", "Zoom factor", "x", zoom_.get());
    rulerSize_ = std::make_unique<Controller::FloatParamConfigFile>(10.0f, 4.0f, 32.0f, settings, "PixelZoomRulerSize");
    rulerSlider_ = NewSlider(frame, this, "Ruler Size Slider", "Ruler size", "px", rulerSize_.get());
    ruler_ = std::make_unique<Controller::BoolParamConfigFile>(true, settings, "PixelZoomShowRuler", true);
    rulerBox_ = new CheckBox(frame, this, "Show Ruler CheckBox", "Show rulers", ruler_.get());
    grid_ = std::make_unique<Controller::BoolParamConfigFile>(false, settings, "PixelZoomShowGrid", true);
    gridBox_ = new CheckBox(frame, this, "Show Grid CheckBox", "Show grid", grid_.get());
    // Freezing is held in memory, unlike the other parameters, which are tied to the settings, so
    // the tool starts out thawed.
    freeze_ = std::make_unique<Controller::BoolParamMemory>(false);
    freezeBox_ = new CheckBox(frame, this, "Freeze CheckBox", "Freeze (alt+F)", freeze_.get());
    // OnBoundsChanged copies this width and height to the grid and ruler boxes, so the size set
    // here holds for all three.
    freezeBox_->SetBounds(0, 0, 14, 14);
    freezeBox_->SetToolTip(
        "When frozen, click in the zoom view to see colors and coordinates.\nClick and drag to measure.");
    // Thawing takes up the frame that SetTargetFrame parked while frozen. The pending pointer is
    // cleared before the call, so the same frame cannot be handed over twice.
    freeze_->valueChanged.connect([this](bool frozen) {
        if (!frozen && pendingTarget_ != nullptr) {
            Frame* pending = pendingTarget_;
            pendingTarget_ = nullptr;
            SetTargetFrame(pending);
        }
    });
}

PixelZoom::~PixelZoom()
{
    // A frame that is itself being destroyed is not asked to stop the timer.
    if (timer_ != 0 && !GetFrame()->IsDestroying())
        GetFrame()->StopTimer(timer_);
}

std::vector<Window*> PixelZoom::GetControlWindows() const
{
    return {zoomSlider_, rulerSlider_, freezeBox_, gridBox_, rulerBox_};
}

// While frozen, a new frame is only parked, so the picture being measured does not change under
// the user. Null is not parked: it drops the target at once, frozen or not. The latest parked
// frame replaces an earlier one.
void PixelZoom::SetTargetFrame(Frame* frame)
{
    if (IsFrozen() && frame != nullptr) {
        pendingTarget_ = frame;
        return;
    }
    if (frame == nullptr && pendingTarget_ == target_)
        pendingTarget_ = nullptr;
    target_ = frame;
    pendingTarget_ = nullptr;
    // A frame that draws through another kind of context gives null here. TargetImage then returns
    // nothing and Draw stops after the background.
    targetContext_ = frame != nullptr ? dynamic_cast<MemoryDrawContext*>(frame->GetDrawContext()) : nullptr;
}

void PixelZoom::ForgetFrame(Frame* frame)
{
    // A frame gone while frozen must not become the target when the tool thaws.
    if (pendingTarget_ == frame)
        pendingTarget_ = nullptr;
    // The context was obtained from the frame, so both pointers must go together; TargetImage
    // reads the context on the next repaint.
    if (target_ == frame) {
        target_ = nullptr;
        targetContext_ = nullptr;
    }
}

bool PixelZoom::IsFrozen() const
{
    return freeze_->GetValue();
}

void PixelZoom::ToggleFreeze()
{
    freeze_->SetValueWithGrab(!freeze_->GetValue());
}

float PixelZoom::GetZoom() const
{
    return zoom_->GetValue();
}

void PixelZoom::SetZoom(float zoom)
{
    zoom_->SetValueWithGrab(zoom);
}

// Rounds to a whole factor so that one source pixel covers a whole block of view pixels: 8.4 gives
// 8 and 8.5 gives 9.
int PixelZoom::Scale() const
{
    return static_cast<int>(std::lround(zoom_->GetValue()));
}

std::shared_ptr<DIBits> PixelZoom::TargetImage() const
{
    if (target_ == nullptr || targetContext_ == nullptr)
        return nullptr;
    auto image = targetContext_->GrabBitmap();
    // An image that passes here is at least one pixel wide and high, which the clamps to Width() -
    // 1 and Height() - 1 elsewhere rely on.
    return image && image->Pixels() != nullptr && image->Width() > 0 && image->Height() > 0 ? image : nullptr;
}

// Works out how many whole source pixels fit, where they start, and how far the rectangle must
// slide to stay inside the image. A tool 200 wide and 319 high at factor 8 shows (200 - 8) / 8 =
// 24 by (319 - 119) / 8 = 25 pixels. It also moves measureStart_ and centre_, so calling it is not
// a mere query. It fails, leaving the stored rectangle alone, when not even one pixel fits.
bool PixelZoom::ComputeSourceRect()
{
    const int s = Scale();
    int srcW = (Width() - 8) / s;
    int srcH = (Height() - 119) / s;
    if (srcW < 1 || srcH < 1)
        return false;
    const auto image = TargetImage();
    const int imageW = image ? image->Width() : srcW;
    const int imageH = image ? image->Height() : srcH;
    // The rectangle may not be larger than the image, or the shift at the end could not fit it
    // between both edges.
    srcW = std::min(srcW, imageW);
    srcH = std::min(srcH, imageH);
    Point p = IsFrozen() ? measureStart_ : (target_ != nullptr ? target_->GetMousePosition() : centre_);
    p = {std::clamp(p.x, 0, imageW - 1), std::clamp(p.y, 0, imageH - 1)};
    // While thawed this makes the measured point follow the mouse. While frozen it pulls the point
    // back inside an image that has become smaller.
    measureStart_ = p;
    if (!IsFrozen())
        centre_ = p;
    // Edges are inclusive: centre 100 with 24 columns gives 88 to 111.
    Rect r {centre_.x - srcW / 2, centre_.x - srcW / 2 + srcW - 1, centre_.y - srcH / 2,
            centre_.y - srcH / 2 + srcH - 1};
    const Rect measured = DesignGeometry::Normalised(measureStart_, measureEnd_);
    const Point mc = measured.GetCenter();
    // Here source_ and scale_ still hold the previous result, which is what tells that the user
    // has just zoomed in. Going from 24 to 19 columns with 88 to 111 shown, a measurement left of
    // the centre keeps the left edge (88 to 106) and one to the right keeps the right edge (93 to
    // 111).
    if (IsFrozen() && s > scale_ && scale_ != 0 && !(mc.x == centre_.x && mc.y == centre_.y)) {
        // Zooming in keeps the measured side in view.
        if (mc.x < centre_.x)
            r = {source_.left, source_.left + srcW - 1, r.top, r.bottom};
        else if (mc.x > centre_.x)
            r = {source_.right - srcW + 1, source_.right, r.top, r.bottom};
        if (mc.y < centre_.y)
            r = {r.left, r.right, source_.top, source_.top + srcH - 1};
        else if (mc.y > centre_.y)
            r = {r.left, r.right, source_.bottom - srcH + 1, source_.bottom};
        // The next call no longer sees a rising factor and builds the rectangle from centre_
        // again, so the centre has to move along or the view would jump back.
        centre_ = r.GetCenter();
    }
    scale_ = s;
    // Slides a range back inside the image without changing its size: 630 to 653 with size 24 and
    // limit 640 becomes 616 to 639.
    const auto shift = [](int& low, int& high, int size, int limit) {
        if (low < 0) {
            low = 0;
            high = size - 1;
        } else if (high > limit - 1) {
            high = limit - 1;
            low = high - size + 1;
        }
    };
    shift(r.left, r.right, srcW, imageW);
    shift(r.top, r.bottom, srcH, imageH);
    source_ = r;
    return true;
}

// The order matters. ComputeSourceRect must set source_ and scale_ before DrawPixels, and
// DrawPixels sets view_ for the overlays. DrawMeasure comes before DrawReadOut because it may
// reset the measured points that the read-out takes its pixel from.
void PixelZoom::Draw(DrawContext& context)
{
    context.DrawRect(LocalBounds(), 1, kBackground, 255);
    const auto image = TargetImage();
    if (!image)
        return;
    if (!ComputeSourceRect()) {
        Canvas* canvas = GetFrame()->GetCanvas();
        const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(0u, false) : nullptr;
        if (!font)
            return;
        const int cy = Height() / 2;
        for (const auto& [text, dy] :
             {std::pair<const char*, int> {"Make this window larger to", -7}, {"use the Pixel Zoom tool.", 7}}) {
            const int tw = font->GetStringWidth(text);
            context.DrawText(font.get(), {(Width() - tw) / 2, cy + dy - font->GetLineHeight() / 2}, text, kInk, 255);
        }
        return;
    }
    const int s = scale_;
    DrawPixels(context, *image, s);
    if (grid_->GetValue())
        DrawGrid(context, s);
    if (ruler_->GetValue())
        DrawRulers(context, s);
    DrawMeasure(context, s);
    DrawReadOut(context, *image);
    Window::Draw(context);
}

// Centres the image in the area above the controls and records it in view_. For 24 by 25 pixels at
// factor 8 in a tool of 200 by 319, that is 192 by 200 starting at x 4 and y 2. The 119 rows held
// back by ComputeSourceRect, against 115 here, leave at least two rows above the image for the
// ruler ends.
void PixelZoom::DrawPixels(DrawContext& context, const DIBits& image, int s)
{
    const int srcW = source_.Width();
    const int srcH = source_.Height();
    const int viewW = s * srcW;
    const int viewH = s * srcH;
    const int left = (Width() - viewW) / 2;
    const int top = (Height() - 115 - viewH) / 2;
    view_ = {left, left + viewW - 1, top, top + viewH - 1};
    // Alpha is forced to opaque, whatever the target's bitmap holds there. The stride counts
    // pixels, not bytes, since it indexes 32-bit values.
    const auto pixel = [&image](int x, int y) {
        return image.Pixels()[static_cast<ptrdiff_t>(y) * image.Stride() + x] | 0xff000000u;
    };
    if (circles_) {
        AGGRenderer circles("PixelZoom Circle Renderer", context);
        // Slightly less than half a cell, 3.5 at factor 8, so neighbouring circles stay apart.
        const float radius = static_cast<float>(s - 1) * 0.5f;
        for (int j = 0; j < srcH; ++j)
            for (int i = 0; i < srcW; ++i)
                circles.FillCircle(static_cast<float>(left + i * s) + static_cast<float>(s) * 0.5f + 0.5f,
                                   static_cast<float>(top + j * s) + static_cast<float>(s) * 0.5f + 0.5f, radius,
                                   pixel(source_.left + i, source_.top + j));
        return;
    }
    // The bitmap is kept between repaints and made anew only when the enlarged size changes.
    if (!zoomed_ || zoomed_->Width() != viewW || zoomed_->Height() != viewH)
        zoomed_ = DIBits::Create(viewW, viewH, 0, false);
    if (!zoomed_ || zoomed_->Pixels() == nullptr)
        return;
    // Each source row is widened once into the first line of its block, and that line is then
    // copied to the s - 1 lines below it.
    for (int j = 0; j < srcH; ++j) {
        uint32_t* row = zoomed_->Pixels() + static_cast<ptrdiff_t>(j) * s * zoomed_->Stride();
        for (int i = 0; i < srcW; ++i)
            std::fill_n(row + static_cast<ptrdiff_t>(i) * s, s, pixel(source_.left + i, source_.top + j));
        for (int k = 1; k < s; ++k)
            std::copy_n(row, viewW, row + static_cast<ptrdiff_t>(k) * zoomed_->Stride());
    }
    context.DrawImage(*zoomed_, {0, viewW - 1, 0, viewH - 1}, {left, top}, 255);
}

// Lines run along the left and top edge of each block, plus a closing line just outside the view:
// at 192 pixels and factor 8 there are 25 lines, the last one pixel past view_.right.
void PixelZoom::DrawGrid(DrawContext& context, int s) const
{
    const int w = view_.Width();
    const int h = view_.Height();
    for (int k = 0; k * s <= w; ++k)
        context.DrawRect({view_.left + k * s, view_.left + k * s, view_.top, view_.top + h}, 1, kInk, 255);
    for (int k = 0; k * s <= h; ++k)
        context.DrawRect({view_.left, view_.left + w, view_.top + k * s, view_.top + k * s}, 1, kInk, 255);
}

void PixelZoom::DrawRulers(DrawContext& context, int s) const
{
    // The ruler size counts source pixels: 10 at factor 8 puts marks 80 view pixels apart, at 0,
    // 80 and 160 in a view 192 wide. With the grid on, marks are two pixels thick to stand out
    // from the grid lines.
    const int step = s * static_cast<int>(std::lround(rulerSize_->GetValue()));
    const bool grid = grid_->GetValue();
    const int t = grid ? 2 : 1;
    const int extra = grid ? 1 : 0;
    for (int k = 0; k * step <= view_.Width(); ++k) {
        const int x = view_.left + k * step;
        context.DrawRect({x, x + t - 1, view_.top - 2, view_.bottom + 2 + extra}, 1, kInk, 255);
    }
    for (int k = 0; k * step <= view_.Height(); ++k) {
        const int y = view_.top + k * step;
        context.DrawRect({view_.left - 2, view_.left + view_.Width() + 1 + extra, y, y + t - 1}, 1, kInk, 255);
    }
}

void PixelZoom::DrawMeasure(DrawContext& context, int s)
{
    // Zooming or a changed image can leave a measured point outside the visible pixels; the
    // measurement then falls back to the centre.
    if (!source_.Contains(measureStart_) || !source_.Contains(measureEnd_))
        measureStart_ = measureEnd_ = centre_;
    if (!IsFrozen())
        measureEnd_ = measureStart_;
    const Rect m = DesignGeometry::Normalised(measureStart_, measureEnd_);
    const int extra = grid_->GetValue() ? 1 : 0;
    // Source pixels become view positions by offset and factor: pixel 92 with the source starting
    // at 88, the view at 4 and factor 8 lands on 4 + 8 * 4 = 36. With the grid on, the far edges
    // reach one pixel further to take in the closing grid line.
    const int left = view_.left + s * (m.left - source_.left);
    const int top = view_.top + s * (m.top - source_.top);
    const Rect r {left, left + s * m.Width() - 1 + extra, top, top + s * m.Height() - 1 + extra};
    // A white frame inside a black one keeps the outline visible on light and dark pixels alike.
    context.DrawRect(r, 0, 0xffffffffu, 255);
    context.DrawRect({r.left - 1, r.right + 1, r.top - 1, r.bottom + 1}, 0, kInk, 255);
    if (measureStart_.x == measureEnd_.x && measureStart_.y == measureEnd_.y)
        return;
    Canvas* canvas = GetFrame()->GetCanvas();
    const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(0u, false) : nullptr;
    if (!font)
        return;
    const String label = String("%1 x %2").ArgInt(m.Width()).ArgInt(m.Height());
    const int tw = font->GetStringWidth(label);
    const int boxLeft = r.left + r.Width() / 2 - (tw + 4) / 2;
    context.DrawRect({boxLeft, boxLeft + tw + 3, r.bottom + 2, r.bottom + 14}, 1, kInk, 136);
    context.DrawText(font.get(), {boxLeft + 2, r.bottom + 2}, label, 0xffffffffu, 255);
}

std::array<String, 2> PixelZoom::ColourReadOut(uint32_t colour)
{
    const auto [r, g, b] = Channels(colour);
    return {String("0x%1 0x%2 0x%3").Arg(Hex2(r)).Arg(Hex2(g)).Arg(Hex2(b)),
            String("(%1 %2 %3)").ArgInt(static_cast<int>(r)).ArgInt(static_cast<int>(g)).ArgInt(static_cast<int>(b))};
}

// For 0xFF336699 the first three forms are "336699", "0x33, 0x66, 0x99" and "51, 102, 153"; the
// last two wrap the second and third in MakePixel().
std::array<String, 5> PixelZoom::ColourForms(uint32_t colour)
{
    const auto [r, g, b] = Channels(colour);
    const String hr = Hex2(r), hg = Hex2(g), hb = Hex2(b);
    const int dr = static_cast<int>(r), dg = static_cast<int>(g), db = static_cast<int>(b);
    return {String("%1%2%3").Arg(hr).Arg(hg).Arg(hb), String("0x%1, 0x%2, 0x%3").Arg(hr).Arg(hg).Arg(hb),
            String("%1, %2, %3").ArgInt(dr).ArgInt(dg).ArgInt(db),
            String("MakePixel(0x%1, 0x%2, 0x%3)").Arg(hr).Arg(hg).Arg(hb),
            String("MakePixel(%1, %2, %3)").ArgInt(dr).ArgInt(dg).ArgInt(db)};
}

// Reads the top left pixel of the measured rectangle, whichever way it was dragged, and keeps its
// colour in picked_ for the colour menu. The swatch and texts hang from the bottom edge, and
// OnRightMouseDown tests the same rows, so both must be moved together.
void PixelZoom::DrawReadOut(DrawContext& context, const DIBits& image)
{
    const Rect m = DesignGeometry::Normalised(measureStart_, measureEnd_);
    const int x = std::clamp(m.left, 0, image.Width() - 1);
    const int y = std::clamp(m.top, 0, image.Height() - 1);
    picked_ = image.Pixels()[static_cast<ptrdiff_t>(y) * image.Stride() + x] | 0xff000000u;
    const int R = Height() - 1;
    context.DrawRect({6, 19, R - 104, R - 91}, 1, picked_, 255);
    context.DrawRect({5, 20, R - 105, R - 90}, 0, kInk, 255);
    Canvas* canvas = GetFrame()->GetCanvas();
    const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(0u, false) : nullptr;
    if (!font)
        return;
    const std::array<String, 2> texts = ColourReadOut(picked_);
    context.DrawText(font.get(), {25, R - 104}, texts[0], kInk, 255);
    context.DrawText(font.get(), {130, R - 104}, texts[1], kInk, 255);
    context.DrawText(font.get(), {5, R - 84}, String("Pos in frame: (%1, %2)").ArgInt(x).ArgInt(y), kInk, 255);
}

void PixelZoom::OnBoundsChanged()
{
    const int R = Height() - 1;
    const int Q = Width() - 1;
    // Leaves room for the check boxes on the right and stays within 0 to 190: a tool 300 wide
    // gives 299 - 144 = 155. Each later control takes its place from the one set just before it,
    // so the order has to stay.
    const int sliderWidth = std::max(std::min(Q - 144, 190), 0);
    zoomSlider_->SetPosition(5, R - 51);
    zoomSlider_->SetSize(sliderWidth, 14);
    rulerSlider_->SetPosition(5, zoomSlider_->GetBounds().bottom + 20);
    rulerSlider_->SetSize(sliderWidth, 14);
    freezeBox_->SetPosition(Q - 101, R - 54);
    gridBox_->SetBounds(freezeBox_->GetBounds().left, freezeBox_->GetBounds().bottom + 5, freezeBox_->Width(),
                        freezeBox_->Height());
    rulerBox_->SetBounds(gridBox_->GetBounds().left, gridBox_->GetBounds().bottom + 5, gridBox_->Width(),
                         gridBox_->Height());
}

// Starts a measurement, while frozen only. The offset into the view is divided by the factor: x 36
// with the view at 4, factor 8 and the source at 88 picks column 92. A zero scale_ means that
// nothing has been laid out yet and would divide by zero.
bool PixelZoom::OnMouseDown(const MouseEvent& event)
{
    if (!IsFrozen() || !view_.Contains(event.position) || scale_ == 0)
        return false;
    measureStart_ = measureEnd_ = {source_.left + (event.position.x - view_.left) / scale_,
                                   source_.top + (event.position.y - view_.top) / scale_};
    GetFrame()->SetCaptureWindow(this);
    capturing_ = true;
    Invalidate();
    return true;
}

bool PixelZoom::OnMouseMove(const MouseEvent& event)
{
    if (IsFrozen() && capturing_ && scale_ != 0) {
        // Clamped to the visible pixels because a captured drag can leave the view, and
        // DrawMeasure resets a measurement that has an end outside source_.
        measureEnd_ = {std::clamp(source_.left + (event.position.x - view_.left) / scale_, source_.left, source_.right),
                       std::clamp(source_.top + (event.position.y - view_.top) / scale_, source_.top, source_.bottom)};
        Invalidate();
        return true;
    }
    // Without a drag the measurement shrinks to its start pixel, so a finished rectangle lasts
    // until the next such move.
    measureEnd_ = measureStart_;
    return false;
}

bool PixelZoom::OnMouseUp(const MouseEvent&)
{
    if (!capturing_)
        return false;
    capturing_ = false;
    GetFrame()->ReleaseCapture();
    return true;
}

bool PixelZoom::OnMouseWheel(const MouseEvent& event)
{
    if (!view_.Contains(event.position))
        return false;
    // A wheel delta of 120 changes the factor by 3, so 8 becomes 11, while 31 stops at 32.
    SetZoom(std::clamp(zoom_->GetValue() + static_cast<float>(event.wheelDelta) * 0.025f, 4.0f, 32.0f));
    Invalidate();
    return true;
}

bool PixelZoom::OnRightMouseDown(const MouseEvent& event)
{
    const int R = Height() - 1;
    const int Q = Width() - 1;
    if (event.position.x >= 5 && event.position.x <= 220 && event.position.y >= R - 105 && event.position.y <= R - 90) {
        ShowColourMenu();
        return true;
    }
    if (view_.Contains(event.position)) {
        ShowZoomAreaMenu();
        return true;
    }
    // A right click in the top right corner switches between square and round pixels. It still
    // returns false, so the click is not claimed.
    if (event.position.x >= Q - 4 && event.position.y <= 5)
        circles_ = !circles_;
    return false;
}

void PixelZoom::ShowColourMenu()
{
    auto menu = Native::PlatformSupportFactory::Instance().CreatePopupMenu();
    if (!menu)
        return;
    const auto owner = reinterpret_cast<Util::Clipboard::OwnerWindow>(GetFrame()->GetNativeWindow());
    // Each entry keeps its own copy of the text, so it copies the colour it names even though
    // picked_ goes on changing with later repaints.
    for (const String& form : ColourForms(picked_))
        if (auto* activated = menu->AppendItem(String("Copy '%1'").Arg(form)))
            activated->connect([owner, form] { Util::Clipboard::SetData(owner, {}, {}, form); });
    menu->Track(GetFrame()->GetNativeWindow(), Cursor::GetCursorScreenPosition());
}

void PixelZoom::ShowZoomAreaMenu()
{
    auto menu = Native::PlatformSupportFactory::Instance().CreatePopupMenu();
    if (!menu)
        return;
    Frame* frame = GetFrame();
    const Rect area = view_.Intersect(LocalBounds());
    const Point at = GetAbsolutePosition();
    // The visible part of the view in coordinates of the tool's own frame, not of the target. It
    // is fixed when the menu opens, and both actions set it as the capture rectangle before they
    // copy or ask for a save.
    const Rect captured {area.left + at.x, area.right + at.x, area.top + at.y, area.bottom + at.y};
    if (auto* copy = menu->AppendItem("Copy zoom area to clipboard"))
        copy->connect([frame, captured] {
            frame->GetDesign().SetCaptureRect(captured);
            CopyFrameAreaToClipboard(frame);
        });
    if (auto* save = menu->AppendItem("Save zoom area as a PNG"))
        save->connect([this, frame, captured] {
            frame->GetDesign().SetCaptureRect(captured);
            SaveAreaRequested(frame);
        });
    menu->Track(frame->GetNativeWindow(), Cursor::GetCursorScreenPosition());
}

} // namespace UI
