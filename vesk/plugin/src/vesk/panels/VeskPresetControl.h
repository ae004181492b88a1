#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <map>
#include <memory>

namespace UI {

class OnOffButton;
class PixmapButton;
class PresetController;

// The strip of the global panel that names the current preset: category and name (or the name
// alone) with "* " while modified, fitted to 180 pixels by font and elision, over the preset
// button, with the previous and next arrows at its right end. It only shows and signals; its
// owner decides what the buttons do. UI thread only.
class VeskPresetControl : public Window {
public:
    static constexpr int kTextWidth = 180;

    VeskPresetControl(Frame* frame, Window* parent, const String& name);
    ~VeskPresetControl() override;

    boost::signals2::signal<void()> PresetButtonClicked;
    boost::signals2::signal<void()> PreviousClicked;
    boost::signals2::signal<void()> NextClicked;

    void UpdatePresetText(const std::shared_ptr<PresetController>& presets, bool modified);
    void AddToTabOrder(std::map<int, Window*>& tabOrder, int first) const;
    String GetDisplayText() const { return displayText_; }
    int GetFontIndex() const { return fontIndex_; }

    void Draw(DrawContext& context) override;

    OnOffButton* GetPresetButton() const { return presetButton_; }
    PixmapButton* GetPreviousButton() const { return previousButton_; }
    PixmapButton* GetNextButton() const { return nextButton_; }

private:
    int Measure(int font, const String& text) const;

    String displayText_;
    int fontIndex_ = 5;
    OnOffButton* presetButton_;
    PixmapButton* nextButton_;
    PixmapButton* previousButton_;
};

} // namespace UI
