#pragma once

#include "ui/core/Window.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace UI {

class Bitmap;
class PushButton;
class VeskLabel;
class VeskController;
class VeskDropDown;

// One pool's strip in the preset browser: the pool's label and sample name on a drop-down that
// offers loading, clearing and the other sample files of the sample's folder, the folder stepped
// with its arrows, "Load" and "Clear", and a highlight while a dragged file hovers over it. It
// acts through the root controller only. UI thread only.
class SamplePoolView : public Window {
public:
    static constexpr unsigned kFixedEntries = 3;

    SamplePoolView(Frame* frame, Window* parent, const String& name, VeskController* controller, uint32_t pool);
    ~SamplePoolView() override;

    void Refresh() override;
    // In the parent's coordinates: from the top to the bottom of the Clear button.
    Rect GetDropRect() const;
    void ShowDragHighlight(bool show);
    void OnItemChosen(unsigned index);

    VeskDropDown* GetDropDown() const { return dropDown_; }
    VeskLabel* GetSampleNameLabel() const { return sampleName_; }
    Bitmap* GetDragHighlight() const { return highlight_; }
    // The files behind the file entries, in entry order.
    const std::vector<String>& GetListedFiles() const { return files_; }
    VeskLabel* GetPoolNameLabel() const { return poolName_; }

private:
    void PlaceLabels();

    VeskController* controller_;
    uint32_t pool_;
    VeskDropDown* dropDown_;
    VeskLabel* poolName_;
    VeskLabel* sampleName_;
    Bitmap* highlight_;
    PushButton* loadButton_;
    PushButton* clearButton_;
    int dropAreaHeight_ = 0;
    std::vector<String> files_;
    bool listBuilt_ = false;
};

} // namespace UI
