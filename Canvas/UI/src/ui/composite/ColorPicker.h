#pragma once

#include "kvbase/util/CheckedValue.h"
#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Controller {
class FloatParamMemory;
}

namespace UI {

class Box;
class ButtonGroup;
class Canvas;
class ColorPickerGradient1D;
class ComboBox;
class ColorPickerGradient2D;
class Edit;
class MultiText;
class RadioButton;
class RGBASliderGroup;
class SimplePushButton;
class Text;
namespace Native {
class HostWindow;
}

// The toolkit's colour chooser: one ARGB colour, kept in four channel parameters (0 to 255), shown
// as an HSV strip and square, four channel sliders, hexadecimal text, a swatch and a list of
// preset swatches. Every handler reaches the others through their setters, so one user action
// runs a short cascade in which the HSV triple settles on values the markers can show.
// UI thread only; the signals fire synchronously and may re-enter the picker.
class ColorPicker : public Window {
public:
    // Only the first member of each swatch is read: its ARGB colour.
    using Swatches = std::vector<std::pair<uint32_t, String>>;

    ColorPicker(Frame* frame, Window* parent, const String& name, const Swatches& swatches);
    ~ColorPicker() override;

    boost::signals2::signal<void()> Accepted;
    boost::signals2::signal<void()> Rejected;
    boost::signals2::signal<void(unsigned)> ColorChanging;
    boost::signals2::signal<void(unsigned)> ColorChanged;

    void OnBoundsChanged() override;
    virtual unsigned GetColor() const;
    // Nothing happens for the current colour; ColorChanged fires only for a user's change.
    virtual void SetColor(unsigned argb, bool user = false);

    // The colour the two edits stand for: "RRGGBB" (one "#" allowed) takes the alpha edit's
    // hexadecimal number, low eight bits, when it reads as one; the nine characters "RRGGBB.AA"
    // carry their own. Invalid when the colour text does not parse.
    static checked_value<unsigned> ReadEditedColor(const String& colorText, const String& alphaText);

    void SetControlChannel(unsigned id);
    unsigned GetControlChannel() const { return channel_; }
    std::array<double, 3> GetHsv() const { return hsv_; }
    bool IsCancelled() const { return cancelled_; }
    const std::vector<uint32_t>& GetSwatchColors() const { return swatchColors_; }

    ColorPickerGradient1D* GetStrip() const { return strip_; }
    ColorPickerGradient2D* GetSquare() const { return square_; }
    RGBASliderGroup* GetSliderGroup(int i) const { return groups_[static_cast<size_t>(i)]; }
    Controller::FloatParamMemory* GetChannelParam(int i) const { return channels_[static_cast<size_t>(i)].get(); }
    Box* GetSwatch() const { return swatch_; }
    Edit* GetColorEdit() const { return colorEdit_; }
    Edit* GetAlphaEdit() const { return alphaEdit_; }
    RadioButton* GetRadioButton(int i) const { return radios_[static_cast<size_t>(i)]; }
    MultiText* GetWarningText() const { return warning_; }
    ComboBox* GetSwatchList() const { return swatchList_; }
    ComboBox* GetModeList() const { return modeList_; }
    SimplePushButton* GetAcceptButton() const { return accept_; }
    SimplePushButton* GetCancelButton() const { return cancel_; }

private:
    void OnChannelChanged(int channel);
    void OnStripMoved(double value, bool user);
    void OnSquareMoved(double x, double y, bool user);
    void UpdateFromHsv(bool apply);
    void OnColorEdited();
    void OnSwatchChosen();
    void OnControlModeChanged();
    void OnAccept();
    void OnCancel();
    // The HSV members the square shows as x and y, for the control channel.
    std::pair<size_t, size_t> SquareMembers() const;
    void MoveSquareToHsv();
    void WriteChannel(int channel, double value);
    // A combo box with its drop-down list installed, writing no parameter.
    ComboBox* NewList(const char* name, const String& label);

    ColorPickerGradient1D* strip_ = nullptr;
    ColorPickerGradient2D* square_ = nullptr;
    std::array<std::shared_ptr<Controller::FloatParamMemory>, 4> channels_;
    std::array<RGBASliderGroup*, 4> groups_ {};
    std::vector<Box*> checkers_;
    Box* swatch_ = nullptr;
    Edit* colorEdit_ = nullptr;
    Edit* alphaEdit_ = nullptr;
    Text* alphaLabel_ = nullptr;
    ButtonGroup* channelGroup_ = nullptr;
    std::array<RadioButton*, 3> radios_ {};
    MultiText* warning_ = nullptr;
    ComboBox* swatchList_ = nullptr;
    ComboBox* modeList_ = nullptr;
    SimplePushButton* accept_ = nullptr;
    SimplePushButton* cancel_ = nullptr;
    unsigned channel_ = 0;
    std::array<double, 3> hsv_ {0.0, 0.0, 0.0};
    bool cancelled_ = false;
    bool applyingSwatch_ = false;
    std::vector<uint32_t> swatchColors_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

// Opens a picker in a tool window "Choose Color" at the client rectangle (100, 100)-(499, 399)
// unless a saved geometry wins, at least 300 x 300; closing, Accept and Cancel only hide it. The
// caller owns both. UI thread only.
void OpenColorPicker(Canvas* canvas, const ColorPicker::Swatches& swatches, std::unique_ptr<Native::HostWindow>& host,
                     ColorPicker*& picker);

} // namespace UI
