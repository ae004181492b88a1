#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace UI {

class StretchableBits;
class StretchableBitmap;
class VeskController;

// One column of the patch browser's two-column list: texts, at most one selected. The product's
// multi-column list box fills this in; until it does, this window keeps the items, draws them in
// rows of kRowHeight and selects the row a left press lands on.
class PatchListColumn : public Window {
public:
    static constexpr int kRowHeight = 14;

    PatchListColumn(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name) {}

    void Draw(DrawContext& context) override;
    bool OnMouseDown(const Point& point, unsigned flags) override;
    // The colours of unselected and selected texts and the selected row's fill (0: none).
    void SetColors(uint32_t text, uint32_t selectedText, uint32_t selectedFill)
    {
        textColor_ = text;
        selectedTextColor_ = selectedText;
        selectedFill_ = selectedFill;
    }

    // Fired for a selection made with notification, and by the user.
    boost::signals2::signal<void(std::optional<unsigned>)> SelectionChanged;

    virtual void ClearItems()
    {
        items_.clear();
        selection_.reset();
    }
    virtual void AddItem(const String& text) { items_.push_back(text); }
    size_t GetItemCount() const { return items_.size(); }
    const std::vector<String>& GetItems() const { return items_; }
    std::optional<unsigned> GetSelection() const { return selection_; }
    // An index past the items clears the selection; the same selection again does nothing.
    virtual void Select(std::optional<unsigned> index, bool notify)
    {
        if (index && *index >= items_.size())
            index.reset();
        if (index == selection_)
            return;
        selection_ = index;
        if (notify)
            SelectionChanged(selection_);
    }

private:
    std::vector<String> items_;
    std::optional<unsigned> selection_;
    uint32_t textColor_ = 0xFF838383u;
    uint32_t selectedTextColor_ = 0xFFFFFFFFu;
    uint32_t selectedFill_ = 0;
};

// The patches page: categories on the left, the selected category's patches on the right,
// mirroring the preset controller; choosing a patch loads it. Also the import, export and remove
// operations of the preset view. UI thread only.
class PatchBrowser : public Window {
public:
    // The page size the layout places the children for.
    static constexpr int kPageWidth = 303, kPageHeight = 176;

    PatchBrowser(Frame* frame, Window* parent, const String& name, VeskController* controller);
    ~PatchBrowser() override;

    void PopulateCategories();
    void PopulateItems(std::optional<unsigned> category);
    void Refresh();
    void OnLibraryChanged() { PopulateCategories(); }
    void SyncSelection();
    void OnCategorySelected(std::optional<unsigned> selection);
    void OnItemSelected(std::optional<unsigned> selection);

    void ExportPatch();
    void ImportPatch();
    void RemoveSelectedPatch();
    void SetSimpleMode(bool simple) { simpleMode_ = simple; }
    bool IsSimpleMode() const { return simpleMode_; }

    PatchListColumn* GetCategories() const { return categories_; }
    PatchListColumn* GetItems() const { return items_; }

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;

private:
    void Tell(const char* caption, const char* text, int icon) const;
    bool Ask(const char* caption, const String& text) const;
    void RecordBase();
    Native::NativeWindow Owner() const;

    VeskController* controller_;
    PatchListColumn* categories_;
    PatchListColumn* items_;
    Window* list_;
    StretchableBitmap* categoryLabel_;
    StretchableBitmap* patchLabel_;
    std::unique_ptr<StretchableBits> genericBackground_;
    std::unique_ptr<StretchableBits> simpleBackground_;
    bool simpleMode_ = false;
    struct BaseGeometry {
        Size own, list, categories, items, categoryLabel, patchLabel;
        int itemsLeft = 0, patchLabelLeft = 0;
    };
    std::optional<BaseGeometry> base_;
};

} // namespace UI
