/*
 * Holds one ARGB colour in four float channel parameters, with an HSV triple beside it that
 * follows the markers. The channels decide: GetColor reads them alone. A user's marker move goes
 * from HSV to RGB through UpdateFromHsv, while a channel change goes from RGB to HSV through
 * OnChannelChanged, which moves the markers with user false so that nothing is written back. These
 * calls nest synchronously, so whoever writes several channels must fix the target values before
 * the first write. OnBoundsChanged places the children, and OpenColorPicker puts a picker into its
 * own host window.
 */
#include "ui/composite/ColorPicker.h"

#include "kvbase/util/params/FloatParamMemory.h"
#include "ui/composite/Box.h"
#include "ui/composite/ColorPickerGradients.h"
#include "ui/composite/Edit.h"
#include "ui/composite/RGBASlider.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/ButtonGroup.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/ColorText.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

// The index is shared: it is the radio button's id, the value of channel_, the position in hsv_
// and the mode given to both gradients. Reordering one means reordering them all.
constexpr const char* kMemberNames[] = {"Hue", "Saturation", "Value"};
constexpr int kWarningHeightLimit = 325;

// Half away from zero; the parameters keep to 0..255.
unsigned RoundChannel(float value)
{
    // 127.5 becomes 128. The clamp comes first, so the result fits the eight bits GetColor shifts
    // it into.
    return static_cast<unsigned>(std::round(std::clamp(value, 0.0f, 255.0f)));
}

// Six lower-case digits of red, green and blue, without "#".
String RgbText(unsigned argb)
{
    return ColorToString(argb | 0xFF000000u, false).ToLower();
}

} // namespace

ColorPicker::ColorPicker(Frame* frame, Window* parent, const String& name, const Swatches& swatches)
    : Window(frame, parent, name)
{
    strip_ = new ColorPickerGradient1D(frame, this, "ColorPicker Gradient 1D");
    square_ = new ColorPickerGradient2D(frame, this, "ColorPicker Gradient 2D");
    for (int i = 0; i < 4; ++i) {
        // Index 0 to 2 are red, green and blue and 3 is alpha, so a new picker holds opaque black,
        // 0xFF000000.
        channels_[i] = std::make_shared<Controller::FloatParamMemory>(i == 3 ? 255.0f : 0.0f, 0.0f, 255.0f, String());
        connections_.emplace_back(channels_[i]->valueChanged.connect([this, i](const float&) { OnChannelChanged(i); }));
        groups_[i] = new RGBASliderGroup(frame, this, String("RGBASliderGroup %1").ArgInt(i), i, channels_[i].get());
    }
    for (int i = 0; i < 100; ++i) {
        // The parity of row plus column makes the chessboard: tile 1 (0 + 1) and tile 10 (1 + 0)
        // are light, tile 11 (1 + 1) is dark. Ten tiles of 6 pixels cover the same 60 x 60 area as
        // the swatch.
        const bool light = (i / 10 + i % 10) % 2 == 1;
        checkers_.push_back(new Box(frame, this, String("Checker %1").ArgInt(i), false, kLayoutHidden,
                                    light ? 0xFF969696u : 0xFF646464u));
        checkers_.back()->SetSize(6, 6);
    }
    swatch_ = new Box(frame, this, "ColorPicker Box", false, kLayoutHidden, {});
    swatch_->SetSize(60, 60);
    colorEdit_ = new Edit(frame, this, "Color Edit", String(), false);
    alphaEdit_ = new Edit(frame, this, "Alpha Edit", String(), false);
    colorEdit_->SetSize(60, 18);
    alphaEdit_->SetSize(20, 18);
    connections_.emplace_back(colorEdit_->TextEdited.connect([this] { OnColorEdited(); }));
    connections_.emplace_back(alphaEdit_->TextEdited.connect([this] { OnColorEdited(); }));
    alphaLabel_ = new Text(frame, this, "Alpha Label", String("Alpha:"), std::nullopt, kLayoutHidden, std::nullopt,
                           std::nullopt, std::nullopt, true);
    accept_ = new SimplePushButton(frame, this, "Accept Button", String("Accept"), 0, String(), false);
    cancel_ = new SimplePushButton(frame, this, "Reject Button", String("Cancel"), 0, String(), false);
    accept_->Resize({70, 20});
    cancel_->Resize({70, 20});
    connections_.emplace_back(accept_->Clicked.connect([this] { OnAccept(); }));
    connections_.emplace_back(cancel_->Clicked.connect([this] { OnCancel(); }));
    channelGroup_ = new ButtonGroup(this, "HSV ButtonGroup", true);
    for (unsigned i = 0; i < 3; ++i) {
        radios_[i] = new RadioButton(frame, this, String("%1 Button").ArgCString(kMemberNames[i]), String());
        radios_[i]->SetHeight(14);
        channelGroup_->Add(radios_[i], i);
    }
    // Matches the initial channel_ of 0, and comes before the connection, so no handler runs for
    // it.
    channelGroup_->SelectId(0);
    connections_.emplace_back(channelGroup_->Selected.connect([this](unsigned id) { SetControlChannel(id); }));
    warning_ = new MultiText(frame, this, "Inaccurate HSV Text", String("HSV values may be inaccurate."), std::nullopt,
                             false, Justification::kLeft, kLayoutHidden, 0xFF666666u, false);
    warning_->SetToolTip("Not all RGB colors are representable in HSV color space. The RGB edit and color swatch are "
                         "the only elements of this color picker that are guaranteed to be correct.");
    warning_->SetSize(70, 40);
    swatchList_ = NewList("Swatches ComboBox", String("Swatches"));
    for (const auto& swatch : swatches) {
        // swatchColors_ and the list grow together, because OnSwatchChosen uses the selected
        // item's index to look up the colour.
        swatchColors_.push_back(swatch.first);
        swatchList_->AddItem(ColorToString(swatch.first, false).ToLower());
    }
    swatchList_->SetLabelOffset(60, -20);
    connections_.emplace_back(swatchList_->ItemChosen.connect([this](unsigned) { OnSwatchChosen(); }));
    modeList_ = NewList("Control Mode ComboBox", String());
    modeList_->SetItemLabels({String("Gradient"), String("Sliders")});
    modeList_->Select(0u);
    connections_.emplace_back(modeList_->ItemChosen.connect([this](unsigned) { OnControlModeChanged(); }));
    // Slots run in the order they were connected. Each gradient first hands its values to the
    // other, which only stores them and repaints; the picker's own handlers follow and start the
    // cascade.
    connections_.emplace_back(
        strip_->MarkerMoved.connect([this](double value, bool) { square_->SetFixedValue(value); }));
    connections_.emplace_back(
        square_->MarkerMoved.connect([this](double x, double y, bool) { strip_->SetFixedValues(x, y); }));
    connections_.emplace_back(
        strip_->MarkerMoved.connect([this](double value, bool user) { OnStripMoved(value, user); }));
    connections_.emplace_back(
        square_->MarkerMoved.connect([this](double x, double y, bool user) { OnSquareMoved(x, y, user); }));
    // The list was preset before its signal was connected, so the initial mode has to be applied
    // by hand.
    OnControlModeChanged();
}

ComboBox* ColorPicker::NewList(const char* name, const String& label)
{
    auto* list = new ComboBox(GetFrame(), this, name, label, static_cast<Controller::EnumParam*>(nullptr), std::nullopt,
                              ComboBox::kOwnPopup);
    // The popup is built from the list and its popup host, so the list must exist first.
    list->SetPopup(new ComboBoxPopup(list->GetPopupHost(), list));
    return list;
}

ColorPicker::~ColorPicker()
{
    // Children going away must not run handlers on a half-destroyed picker, and the slider
    // groups go before the channel parameters they view (a drag may hold one grabbed).
    connections_.clear();
    for (RGBASliderGroup*& group : groups_) {
        delete group;
        group = nullptr;
    }
}

unsigned ColorPicker::GetColor() const
{
    // Channels 16, 32, 48 with alpha 255 give 0xFF102030.
    return RoundChannel(channels_[3]->GetValue()) << 24 | RoundChannel(channels_[0]->GetValue()) << 16 |
           RoundChannel(channels_[1]->GetValue()) << 8 | RoundChannel(channels_[2]->GetValue());
}

std::pair<size_t, size_t> ColorPicker::SquareMembers() const
{
    // The pairs must agree with the order in which ColorPickerGradient2D::Draw passes x and y to
    // HsvToRgb. With hue on the strip, for example, saturation runs across and value runs up.
    switch (channel_) {
    case 0:
        return {1, 2};
    case 1:
        return {0, 2};
    default:
        return {0, 1};
    }
}

// The marker can only stand on whole pixels, so its signal brings back rounded values that
// OnSquareMoved stores in hsv_. In a square 101 pixels wide a saturation of 0.504 lands on pixel
// 50 and returns as 0.5. Since user is false, the RGB channels keep their exact values.
void ColorPicker::MoveSquareToHsv()
{
    const auto [a, b] = SquareMembers();
    const auto [x, y] = square_->PixelsFromValues(hsv_[a], hsv_[b]);
    square_->SetMarker(x, y, false);
    square_->InvalidateAll();
}

void ColorPicker::WriteChannel(int channel, double value)
{
    // The write can run OnChannelChanged before it returns, and with it change hsv_ and every
    // display.
    channels_[channel]->SetValueWithGrab(static_cast<float>(value));
}

// The channel index is ignored, because a change of one RGB channel can alter all three HSV
// members. The marker moves made here pass user as false, so the handlers they reach refresh the
// display without writing channels, which ends the recursion.
void ColorPicker::OnChannelChanged(int)
{
    const unsigned c = GetColor();
    RgbToHsv(c >> 16 & 0xFFu, c >> 8 & 0xFFu, c & 0xFFu, hsv_[0], hsv_[1], hsv_[2]);
    strip_->SetValue(hsv_[channel_]);
    MoveSquareToHsv();
    ColorChanging(GetColor());
    ColorChanged(GetColor());
}

void ColorPicker::OnStripMoved(double value, bool user)
{
    // Moves made by SetValue arrive here too, with user false; hsv_ then takes the value of the
    // pixel the marker could reach.
    hsv_[channel_] = value;
    UpdateFromHsv(user);
    ColorChanging(GetColor());
    if (user)
        ColorChanged(GetColor());
}

void ColorPicker::OnSquareMoved(double x, double y, bool user)
{
    const auto [a, b] = SquareMembers();
    // Exact comparison is enough: at an unchanged size the same pixel gives the same quotient. A
    // marker that reports what hsv_ already holds causes no further work.
    if (x == hsv_[a] && y == hsv_[b])
        return;
    hsv_[a] = x;
    hsv_[b] = y;
    UpdateFromHsv(user);
    ColorChanging(GetColor());
    if (user)
        ColorChanged(GetColor());
}

// With apply the HSV triple is written to the RGB channels first; without it only the displays are
// refreshed. Alpha has no place in HSV and is left alone either way.
void ColorPicker::UpdateFromHsv(bool apply)
{
    if (apply) {
        double rgb[3] = {};
        // All three results are computed before the loop, because each WriteChannel can make
        // OnChannelChanged overwrite hsv_ from a half-written colour.
        HsvToRgb(hsv_[0], hsv_[1], hsv_[2], rgb[0], rgb[1], rgb[2]);
        for (int i = 0; i < 3; ++i)
            WriteChannel(i, rgb[i]);
    }
    // Read back from the channels, so the displays show the stored colour and not the HSV
    // approximation of it.
    const unsigned colour = GetColor();
    for (RGBASliderGroup* group : groups_)
        group->SetSliderColor(colour);
    swatch_->SetColor(colour);
    swatch_->SetAlpha(static_cast<uint8_t>(colour >> 24));
    colorEdit_->SetText(RgbText(colour));
    alphaEdit_->SetText(String::NumberUnsigned(colour >> 24, 16, 2u).ToLower());
    // The triple is kept in 0 to 1: a hue of 0.5 is shown as 180 degrees, a saturation of 0.25 as
    // 25%.
    const double shown[] = {hsv_[0] * 360.0, hsv_[1] * 100.0, hsv_[2] * 100.0};
    for (int i = 0; i < 3; ++i)
        radios_[i]->SetButtonText(String("%1: %2%3")
                                      .ArgChar(kMemberNames[i][0])
                                      .ArgDouble(shown[i], 0, 'f')
                                      .Arg(String(i == 0 ? "\xC2\xB0" : "%")));
    // A preset stays selected only while its whole ARGB value equals the current colour, so a
    // difference in alpha alone also clears it.
    const std::optional<unsigned> chosen = swatchList_->GetSelection();
    if (!applyingSwatch_ && chosen && *chosen < swatchColors_.size() && swatchColors_[*chosen] != colour)
        swatchList_->Select(std::nullopt);
}

void ColorPicker::SetColor(unsigned argb, bool user)
{
    if (argb == GetColor())
        return;
    RgbToHsv(argb >> 16 & 0xFFu, argb >> 8 & 0xFFu, argb & 0xFFu, hsv_[0], hsv_[1], hsv_[2]);
    // Each write passes through a mixed colour: from 0xFF000000 to 0xFF102030 the picker shows
    // 0xFF100000 and 0xFF102000 on the way, and ColorChanging reports them. argb itself stays
    // fixed, so the later writes are not affected.
    WriteChannel(0, argb >> 16 & 0xFFu);
    WriteChannel(1, argb >> 8 & 0xFFu);
    WriteChannel(2, argb & 0xFFu);
    WriteChannel(3, argb >> 24);
    strip_->SetValue(hsv_[channel_]);
    MoveSquareToHsv();
    ColorChanging(GetColor());
    if (user)
        ColorChanged(GetColor());
}

void ColorPicker::SetControlChannel(unsigned id)
{
    if (id == channel_ || id > 2)
        return;
    // Must change before the strip moves: SetValue signals back into OnStripMoved, which stores
    // the value in hsv_[channel_] and would otherwise overwrite the previous member.
    channel_ = id;
    strip_->SetMode(static_cast<int>(channel_));
    strip_->SetValue(hsv_[channel_]);
    square_->SetMode(static_cast<int>(channel_));
    // Set directly as well, because a strip move skipped by the hue wrap rule in SetMarker raises
    // no signal.
    square_->SetFixedValue(hsv_[channel_]);
    MoveSquareToHsv();
}

checked_value<unsigned> ColorPicker::ReadEditedColor(const String& colorText, const String& alphaText)
{
    const checked_value<unsigned> parsed = ColorFromString(colorText);
    if (!parsed)
        return {};
    unsigned colour = *parsed;
    // Only the nine-character form brings its own alpha. "102030" with alpha text "80" gives
    // 0x80102030, and "1ff" is cut to 0xFF. If the alpha text does not parse, the alpha from
    // ColorFromString stays.
    if (colorText.Length() != 9) {
        const checked_value<unsigned> alpha = alphaText.ToUnsigned(16);
        if (alpha)
            colour = (colour & 0x00FFFFFFu) | (*alpha & 0xFFu) << 24;
    }
    return colour;
}

void ColorPicker::OnColorEdited()
{
    const checked_value<unsigned> colour = ReadEditedColor(colorEdit_->GetText(), alphaEdit_->GetText());
    if (!colour) {
        // Replaces the unreadable text, since UpdateFromHsv ends by setting both edits from the
        // channels.
        UpdateFromHsv(true);
        return;
    }
    SetColor(*colour, true);
}

void ColorPicker::OnSwatchChosen()
{
    const std::optional<unsigned> chosen = swatchList_->GetSelection();
    if (!chosen || *chosen >= swatchColors_.size())
        return;
    // The channels are written one by one: the colours on the way must not clear the choice.
    applyingSwatch_ = true;
    SetColor(swatchColors_[*chosen], true);
    applyingSwatch_ = false;
}

void ColorPicker::OnControlModeChanged()
{
    // No selection counts as gradient mode. The square and the slider groups take turns in the
    // same area, while the strip is shown in both modes.
    const unsigned mode = modeList_->GetSelection().value_or(0u);
    const bool sliders = mode != 0;
    sliders ? square_->Hide() : square_->Show();
    for (RGBASliderGroup* group : groups_) {
        sliders ? group->Show() : group->Hide();
        group->ShowReadout(sliders);
    }
    strip_->Show();
}

void ColorPicker::OnAccept()
{
    // Set before the signal, so that a listener calling IsCancelled gets the answer for this
    // click.
    cancelled_ = false;
    Accepted();
}

void ColorPicker::OnCancel()
{
    cancelled_ = true;
    Rejected();
}

// Each child is placed from the bounds of one placed before it, so the order of the steps matters.
// Edges are inclusive: at a width of 400 the square spans 5 to 294, the strip 299 to 313, and the
// swatch starts at 318.
void ColorPicker::OnBoundsChanged()
{
    const int w = Width();
    const int h = Height();
    square_->SetBounds(5, 5, w - 110, h - 10);
    const Rect sq = square_->GetBounds();
    strip_->SetBounds(sq.right + 5, 5, 15, sq.Height());
    int y = 72;
    for (RGBASliderGroup* group : groups_) {
        group->SetBounds(30, y, w - 180, 25);
        // A group at 72 with height 25 ends at 96, so the next starts at 112; the tops are 72,
        // 112, 152 and 192.
        y = group->GetBounds().bottom + 16;
    }
    const Rect st = strip_->GetBounds();
    swatch_->SetPosition(st.right + 5, 5);
    const Rect sw = swatch_->GetBounds();
    // Tile 37 is column 7 of row 3, at an offset of (42, 18) from the swatch's corner.
    for (int i = 0; i < 100; ++i)
        checkers_[i]->SetPosition(sw.left + (i % 10) * 6, sw.top + (i / 10) * 6);
    colorEdit_->SetBounds(sw.left + 5, sw.bottom + 11, 60, 18);
    const Rect ce = colorEdit_->GetBounds();
    alphaEdit_->SetBounds(ce.right - 20, ce.bottom + 2, 20, 18);
    const Rect ae = alphaEdit_->GetBounds();
    alphaLabel_->SetPosition(ce.left + 2, ae.top + 2);
    int ry = ae.bottom + 6;
    int last = ry;
    for (RadioButton* radio : radios_) {
        radio->SetPosition(ce.left, ry);
        last = radio->GetBounds().bottom;
        ry += radio->Height() + 2;
    }
    warning_->SetPosition(ce.left, last + 5);
    h > kWarningHeightLimit ? warning_->Show() : warning_->Hide();
    // When the warning is hidden, the lists move up into its place below the last radio button.
    const int above = warning_->IsVisible() ? warning_->GetBounds().bottom : last;
    swatchList_->SetBounds(ce.left, above + 25, 68, 20);
    modeList_->SetBounds(ce.left, swatchList_->GetBounds().bottom + 6, 68, 20);
    // Accept and Cancel hang from the bottom edge, unlike the column above: with a height of 20,
    // Accept starts at h - 50 and Cancel at h - 28.
    accept_->SetPosition(ce.left, h - 50);
    cancel_->SetBounds(ce.left, accept_->GetBounds().bottom + 3, accept_->Width(), accept_->Height());
}

void OpenColorPicker(Canvas* canvas, const ColorPicker::Swatches& swatches, std::unique_ptr<Native::HostWindow>& host,
                     ColorPicker*& picker)
{
    auto frame = std::make_unique<Frame>(canvas);
    picker = new ColorPicker(frame.get(), nullptr, "ColorPicker", swatches);
    frame->SetRootWindow(picker);
    frame->SetPaintEnabled(true);
    frame->SetDesignExcluded(true);
    auto& platform = Native::PlatformSupportFactory::Instance();
    // The frame is handed over here, so its setup has to be finished before this call.
    host = platform.CreateHostWindow(canvas, "ColorPicker Host Window", std::move(frame), canvas->GetSettings());
    // The handlers copy this plain pointer instead of referring to host, which is the caller's
    // variable and may go out of scope or be moved from.
    Native::HostWindow* window = host.get();
    picker->Accepted.connect([window] { window->Hide(); });
    picker->Rejected.connect([window] { window->Hide(); });
    Native::HostWindowStyle style;
    style.popup = false;
    style.toolWindow = true;
    style.resizable = true;
    style.minimizeBox = false;
    style.maximizeBox = false;
    style.topmost = true;
    const String title("Color Picker");
    // The order is left, right, top, bottom with inclusive edges, so the client area is 400 x 300.
    // At that height the HSV warning starts out hidden.
    const Rect rect = platform.ClientRectToWindowRect({100, 499, 100, 399}, false, style, title);
    const Frame* main = canvas->GetMainFrame();
    const Native::NativeWindow owner = main != nullptr ? main->GetNativeWindow() : 0;
    if (host->GetSettings())
        host->Open(owner, 0, title, rect, false, false, style, false, false);
    else
        host->OpenAt(owner, 0, title, rect, false, false, style, false);
    // A close request is refused and the window hidden instead, so the host and the picker survive
    // and can be shown again.
    host->closeRequested.connect([window] { window->VetoClose(); });
    host->closeRequested.connect([window] { window->Hide(); });
    host->SetTitle("Choose Color", false);
    host->minClientWidth = 300;
    host->minClientHeight = 300;
    // Comes after both minimums are assigned, so that they are applied together.
    host->ApplySizeLimits();
}

} // namespace UI
