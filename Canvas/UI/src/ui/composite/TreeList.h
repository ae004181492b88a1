#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace UI {

class DIBits;
class ScrollView;
class TreeList;
class TreeListItem;

// The filters a traversal carries; a branch drops the name and selection tests below a node
// that passes them, so a match shows its whole expanded subtree.
struct TreeFilters {
    bool selectedOnly = false;
    String nameFilter; // lower-cased, trimmed
    bool propertyNameSet = false;
    bool matchValue = false;
    String propertyValue;
};

// One node of a tree list: a row text and the caller's opaque key, owned by its parent's child
// list. The row window is null for the root and after removal. UI thread only.
class TreeNode {
public:
    String text;
    const void* key = nullptr;
    unsigned depth = 0;
    unsigned id = 0;
    TreeList* owner = nullptr;
    TreeNode* parent = nullptr;
    std::vector<std::shared_ptr<TreeNode>> children;
    TreeListItem* row = nullptr;
    bool selected = false;
    bool collapsed = true;

    bool Matches(const TreeFilters& filters) const;
    bool SubtreeMatches(const TreeFilters& filters) const;
    void CollectRows(bool all, const TreeFilters& filters, std::vector<std::shared_ptr<TreeNode>>& out);
    // The key window's value of the list's property: absent without key, without a property
    // name or when the window lacks it; "--" when it cannot be written as text.
    std::optional<String> GetPropertyValueText() const;
    String GetKeyLayoutName() const;
};

// One row: the expander box, the text from a cached image, the key's layout name and the
// property value. 600 x 18, its text colour the "Color" property.
class TreeListItem : public Window {
public:
    TreeListItem(Frame* frame, Window* parent, const String& name, const std::shared_ptr<TreeNode>& node);
    ~TreeListItem() override;

    // With the buttons and keys (MouseFlag bits) held in the click.
    boost::signals2::signal<void(unsigned)> Clicked;
    boost::signals2::signal<void()> ExpanderClicked;

    Rect GetExpanderRect() const;
    std::shared_ptr<TreeNode> GetNode() const { return node_.lock(); }
    // Takes the row for another node, as a new row would come: no colour, no cached text.
    void Rebind(const String& name, const std::shared_ptr<TreeNode>& node);

    void Draw(DrawContext& context) override;
    bool OnMouseDown(const MouseEvent&) override;

private:
    int TextX() const;

    std::weak_ptr<TreeNode> node_;
    std::shared_ptr<DIBits> image_;
    const void* imageFont_ = nullptr;
    String imageText_;
    uint32_t imageColor_ = 0;
};

// The dotted lines joining parents to their children, over the rows.
class TreeListLineOverlay : public Window {
public:
    TreeListLineOverlay(Frame* frame, Window* parent, const String& name);
    ~TreeListLineOverlay() override;

    void SetNodes(std::vector<std::shared_ptr<TreeNode>> nodes);
    void Draw(DrawContext& context) override;

private:
    std::vector<std::shared_ptr<TreeNode>> nodes_;
};

// A scrolling tree of one-line rows with expand boxes, connecting lines, multiple selection and
// filters by name, by selection and by a design property of the key windows. Row ids start at 1
// and are never reused. UI thread only.
class TreeList : public Window {
public:
    static constexpr int kRowHeight = 18;
    static constexpr int kRowWidth = 600;
    static constexpr int kIndent = 16;

    TreeList(Frame* frame, Window* parent, const String& name);
    ~TreeList() override;

    boost::signals2::signal<void(const std::vector<unsigned>&)> SelectionChanged;

    // None when the parent key is neither 0 nor registered.
    std::optional<unsigned> AddItem(const String& text, bool relayoutNow, const void* parentKey, const void* key);
    void RemoveItem(unsigned id);
    void Clear();
    TreeListItem* GetItem(unsigned id) const;
    void Relayout();

    // Stores the flag only: the caller relayouts and reveals.
    void SetShowSelectedOnly(bool on) { filters_.selectedOnly = on; }
    void SetNameFilter(const String& text);
    const String& GetNameFilter() const { return filters_.nameFilter; }
    void SetPropertyName(const String& name);
    const String& GetPropertyName() const { return propertyName_; }
    void SetPropertyValueFilter(bool enabled, const String& value);

    // Neither emits SelectionChanged.
    void SelectIds(const std::vector<unsigned>& ids);
    void DeselectIds(const std::vector<unsigned>& ids);
    void SelectAdjacent(bool downwards);
    void SelectNext() { SelectAdjacent(true); }
    void SelectPrevious() { SelectAdjacent(false); }
    void RevealSelection();
    void SetSelectedExpanded(bool expanded);
    void RedrawSelected();

    std::vector<std::shared_ptr<TreeNode>> CollectAllNodes() const;
    std::vector<std::shared_ptr<TreeNode>> CollectVisibleNodes() const;

    const std::shared_ptr<TreeNode>& GetRoot() const { return root_; }
    ScrollView* GetScrollView() const { return scrollView_; }
    TreeListLineOverlay* GetLineOverlay() const { return overlay_; }

    void OnBoundsChanged() override;

private:
    void OnItemClicked(const std::shared_ptr<TreeNode>& node, unsigned flags);
    void OnExpanderClicked(const std::shared_ptr<TreeNode>& node);
    void DropChildren(TreeNode& node);
    void ScrollSelectedIntoView();

    std::shared_ptr<TreeNode> root_;
    ScrollView* scrollView_ = nullptr;
    TreeListLineOverlay* overlay_ = nullptr;
    unsigned lastId_ = 0;
    TreeFilters filters_;
    String propertyName_;
    std::map<unsigned, TreeListItem*> rows_;
    // Rows of cleared nodes, hidden, kept for the next additions: a rebuild of a large tree
    // otherwise spends most of its time freeing and allocating windows.
    std::vector<TreeListItem*> spareRows_;
    std::map<const void*, TreeNode*> nodesByKey_;
};

} // namespace UI
