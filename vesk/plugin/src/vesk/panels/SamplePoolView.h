#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace UI {

class Bitmap;
class PushButton;
class Text;
class VeskController;

// The face and list of the pool strip's drop-down, with stepping left to its owner: its two
// arrows signal instead of moving the selection, and a choice names the entry's index. The
// product's drop-down fills this in; until it does, a plain window keeps the entries.
class SampleDropDown : public Window {
public:
    SampleDropDown(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
    {
        button_ = new Window(frame, this, String("Drop Down Button"));
    }

    boost::signals2::signal<void(unsigned)> ItemChosen;
    boost::signals2::signal<void()> UpArrow;
    boost::signals2::signal<void()> DownArrow;

    virtual void SetEntries(const std::vector<String>& entries) { entries_ = entries; }
    const std::vector<String>& GetEntries() const { return entries_; }
    // The window the labels sit on.
    Window* GetFaceButton() const { return button_; }

private:
    std::vector<String> entries_;
    Window* button_;
};

// One pool's strip in the preset browser: the pool's label and sample name on a drop-down that
// offers loading, clearing and the other sample files of the sample's folder, the folder stepped
// with its arrows, "Load" and "Clear", and a highlight while a dragged file hovers over it. It
// acts through the root controller only. UI thread only.
class SamplePoolView : public Window {
public:
    static constexpr unsigned kFixedEntries = 3;

    SamplePoolView(Frame* frame, Window* parent, const String& name, VeskController* controller, uint32_t pool);
    ~SamplePoolView() override;

    void Refresh();
    // In the parent's coordinates: from the top to the bottom of the Clear button.
    Rect GetDropRect() const;
    void ShowDragHighlight(bool show);
    void OnItemChosen(unsigned index);

    SampleDropDown* GetDropDown() const { return dropDown_; }
    Text* GetSampleNameLabel() const { return sampleName_; }
    Bitmap* GetDragHighlight() const { return highlight_; }
    // The files behind the file entries, in entry order.
    const std::vector<String>& GetListedFiles() const { return files_; }

private:
    VeskController* controller_;
    uint32_t pool_;
    SampleDropDown* dropDown_;
    Text* poolName_;
    Text* sampleName_;
    Bitmap* highlight_;
    PushButton* loadButton_;
    PushButton* clearButton_;
    int dropAreaHeight_ = 0;
    std::vector<String> files_;
    bool listBuilt_ = false;
};

} // namespace UI
