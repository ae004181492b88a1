#pragma once

#include "ui/core/Window.h"
#include "vesk/widgets/VeskMultiListBox.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace UI {

class StretchableBits;
class StretchableBitmap;
class VeskController;

// The patches page: categories on the left, the selected category's patches on the right,
// mirroring the preset controller; choosing a patch loads it. Also the import, export and remove
// operations of the preset view. UI thread only.
class PatchBrowser : public Window {
public:
    // The page size the layout places the children for.
    static constexpr int kPageWidth = 303, kPageHeight = 176;
    static constexpr const char* kSelectorArrow = "Selector Arrow";
    // The arrow's left on a new row, and at the base layout.
    static constexpr int kSelectorArrowLeft = 89, kSelectorArrowBaseLeft = 87;
    static constexpr int kCategoryElideWidth = 85;

    PatchBrowser(Frame* frame, Window* parent, const String& name, VeskController* controller);
    ~PatchBrowser() override;

    void PopulateCategories();
    void PopulateItems(std::optional<unsigned> category);
    void Refresh() override;
    void OnLibraryChanged() { PopulateCategories(); }
    void SyncSelection();
    void OnCategorySelected(std::optional<unsigned> selection);
    void OnItemSelected(std::optional<unsigned> selection);

    void ExportPatch();
    void ImportPatch();
    void RemoveSelectedPatch();
    void SetSimpleMode(bool simple) { simpleMode_ = simple; }
    bool IsSimpleMode() const { return simpleMode_; }

    VeskMultiListBox* GetList() const { return list_; }
    MultiListBoxColumn* GetCategories() const { return categories_; }
    MultiListBoxColumn* GetItems() const { return items_; }

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;

private:
    void Tell(const char* caption, const char* text, int icon) const;
    bool Ask(const char* caption, const String& text) const;
    void RecordBase();
    Native::NativeWindow Owner() const;

    // A selection past the column's rows clears it.
    void Mirror(size_t column, std::optional<unsigned> row, bool notify);
    void PlaceSelectorArrows();

    VeskController* controller_;
    VeskMultiListBox* list_;
    MultiListBoxColumn* categories_;
    MultiListBoxColumn* items_;
    StretchableBitmap* categoryLabel_;
    StretchableBitmap* patchLabel_;
    std::unique_ptr<StretchableBits> genericBackground_;
    std::unique_ptr<StretchableBits> simpleBackground_;
    bool simpleMode_ = false;
    struct BaseGeometry {
        Size own, list, categories, items, categoryLabel, patchLabel;
        int itemsLeft = 0, patchLabelLeft = 0;
    };
    // Where the selected category's arrow sits: further right as the columns grow.
    int arrowLeft_ = kSelectorArrowLeft;
    std::optional<BaseGeometry> base_;
};

} // namespace UI
