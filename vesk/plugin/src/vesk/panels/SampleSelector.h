#pragma once

#include "ui/core/Window.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace UI {

class PixmapButton;
class SynthController;
class VeskController;
class VeskProperComboBox;

// One pool's compact sample chooser: a combo box naming the loaded sample (in the load-error
// colour while its file is named but not loaded) that offers load, clear, clear all and the
// sample files of the same folder, with minus and plus buttons for the folder's previous and
// next file, and copy and paste of the sample on a right click. Every action goes through the
// controllers, whose refresh comes back as Update. UI thread only.
class SampleSelector : public Window {
public:
    struct PoolSpec {
        uint32_t pool = 0;
        // Shows that pool always; otherwise follows the root controller's selected pool.
        bool fixed = true;
    };

    SampleSelector(Frame* frame, Window* parent, const String& name, VeskController* controller, PoolSpec spec,
                   bool showLabel, bool showStepButtons, bool offerClearAll);
    ~SampleSelector() override;

    Window* GetFocusDelegate() const override;
    void OnBoundsChanged() override;
    bool OnRightMouseDown(const MouseEvent&) override;

    void Update();
    void RefreshPool();
    void RebuildList();
    void UpdateStepButtons();
    void LoadPreviousSample();
    void LoadNextSample();
    // The list entry the user chose.
    void OnItemChosen(unsigned index);

    uint32_t GetCurrentPool() const { return currentPool_; }
    VeskProperComboBox* GetComboBox() const { return comboBox_; }
    PixmapButton* GetMinusButton() const { return minus_; }
    PixmapButton* GetPlusButton() const { return plus_; }
    const std::vector<String>& GetFiles() const { return files_; }
    std::optional<unsigned> GetFirstFileEntry() const { return firstFileEntry_; }

private:
    uint32_t ActionPool() const;
    PixmapButton* MakeStepButton(const char* name, const char* tip, const char* glyph);

    VeskController* controller_;
    std::shared_ptr<SynthController> synth_;
    uint32_t requestedPool_;
    bool fixed_;
    uint32_t currentPool_ = 0;
    bool initialised_ = false;
    bool showLabel_;
    bool showStepButtons_;
    bool offerClearAll_;
    std::optional<unsigned> loadEntry_, clearEntry_, clearAllEntry_, firstFileEntry_;
    VeskProperComboBox* comboBox_ = nullptr;
    PixmapButton* minus_ = nullptr;
    PixmapButton* plus_ = nullptr;
    std::optional<String> listedPath_;
    std::vector<String> files_;
};

} // namespace UI
