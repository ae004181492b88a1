#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/Geometry.h"
#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Controller {
class BoolParamMemory;
class FloatParamMemory;
} // namespace Controller

namespace Util {
class ConfigFile;
}

namespace UI {

namespace Native {
class HostWindow;
}

class Box;
class CheckBox;
class ColorPicker;
class ListBox;
class Palette;
class SimpleEdit;
class SimplePushButton;
class Text;

// Edits the canvas's named palette while the program runs: one list row per entry, colours
// through the colour dialog or the eyedropper, alphas and ints as numbers, bools as check
// boxes. Every change goes straight into the canvas palette; a 250 ms tick redraws all frames
// once however many values changed. The root window of "PaletteEditor Host Window". UI thread.
class PaletteEditor : public Window {
public:
    enum Kind : int32_t { kColor = 0, kAlpha = 1, kBool = 2, kInt = 3 };
    enum DragMode : int32_t { kNoDrag = 0, kFindDrag = 1, kGrabDrag = 2 };
    static constexpr uint32_t kBackground = 0xffbbbbbbu;
    static constexpr int kIntLimit = 8388607;

    struct Entry {
        Kind kind = kColor;
        String name;
        std::optional<uint32_t> color;
        std::optional<uint8_t> alpha;
        std::optional<bool> boolValue;
        std::optional<int32_t> intValue;
        std::shared_ptr<Controller::FloatParamMemory> number;
        std::shared_ptr<Controller::BoolParamMemory> flag;
    };

    PaletteEditor(Frame* frame, Window* parent, Util::ConfigFile* settings,
                  std::optional<String> enablePath = std::nullopt, std::optional<String> paletteKey = std::nullopt);
    ~PaletteEditor() override;

    void Draw(DrawContext& context) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    void OnTimer(int id) override;

    void OnSelectionChanged();
    void OnSearchChanged();
    void ShowColorDialog();
    void OnResetItem() { ResetEntries(true); }
    void OnFindPressed() { StartDrag(kFindDrag); }
    void OnGrabPressed() { StartDrag(kGrabDrag); }
    void OnResetAll();
    void OnSave();
    void OnLoad();
    void OnExportCode();
    void OnEntryParameterChanged(size_t index);
    void SetSelectedColors(uint32_t color);
    void KeepDialogColors() { dialogBackup_.clear(); }
    void RestoreDialogColors();
    void OnRefreshTimer();
    void RedrawAllFrames();
    void FillList();
    void ResetEntries(bool selectedOnly);

    bool IsEntrySelected(const String& name) const;
    void SetEntryRowSelected(const String& name, bool selected);

    // Reads one screen pixel; tests put their own screen here.
    std::function<uint32_t(const Point&)> readScreenPixel;

    const std::vector<Entry>& GetEntries() const { return entries_; }
    bool IsDirty() const { return dirty_; }
    int32_t GetDragMode() const { return dragMode_; }
    ListBox& GetList() const { return *list_; }
    SimpleEdit& GetSearchEdit() const { return *search_; }
    SimplePushButton& GetSetButton() const { return *set_; }
    SimplePushButton& GetResetItemButton() const { return *resetItem_; }
    SimplePushButton& GetFindButton() const { return *find_; }
    SimplePushButton& GetGrabButton() const { return *grab_; }
    SimplePushButton& GetResetAllButton() const { return *resetAll_; }
    SimplePushButton& GetSaveButton() const { return *save_; }
    SimplePushButton& GetLoadButton() const { return *load_; }
    CheckBox& GetAutoSelectCheckBox() const { return *autoSelect_; }
    Text& GetCountLabel() const { return *count_; }
    Box& GetEyedropperSwatch() const { return *swatch_; }
    Text& GetEyedropperText() const { return *eyedropperText_; }
    ColorPicker* GetColorPicker() const { return picker_; }
    Native::HostWindow* GetColorDialog() const { return dialog_.get(); }

protected:
    void OnBoundsChanged() override;

private:
    void BuildEntries();
    void BuildColorDialog();
    void StartDrag(DragMode mode);
    // Selects the entries of the first of nine samples around the cursor that any entry has.
    void FindColorAt(uint32_t& shown);
    // The entry, its row's swatch and the canvas palette take the colour.
    void StoreColor(size_t index, std::optional<uint32_t> color);
    void GivePickerColor(uint32_t color);

    Util::ConfigFile* settings_;
    String enablePath_;
    String paletteKey_;
    std::unique_ptr<Palette> snapshot_;
    ListBox* list_ = nullptr;
    SimpleEdit* search_ = nullptr;
    Text* searchLabel_ = nullptr;
    SimplePushButton* set_ = nullptr;
    SimplePushButton* resetItem_ = nullptr;
    SimplePushButton* find_ = nullptr;
    SimplePushButton* grab_ = nullptr;
    SimplePushButton* resetAll_ = nullptr;
    SimplePushButton* save_ = nullptr;
    SimplePushButton* load_ = nullptr;
    std::shared_ptr<Controller::BoolParamMemory> autoSelectParam_;
    CheckBox* autoSelect_ = nullptr;
    Text* count_ = nullptr;
    ColorPicker* picker_ = nullptr;
    std::unique_ptr<Native::HostWindow> dialog_;
    std::vector<Entry> entries_;
    std::map<size_t, uint32_t> dialogBackup_;
    bool dirty_ = false;
    bool feedingPicker_ = false;
    uint32_t timer_ = 0;
    int32_t dragMode_ = kNoDrag;
    Box* swatch_ = nullptr;
    Text* eyedropperText_ = nullptr;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
