/*
 * Shows a tree of nodes as indented rows in a scroll view, with dotted connecting lines and
 * filters by name, property and selection. Nodes hold the state; rows and the line overlay draw
 * it, and a row refers to its node weakly. AddItem makes a node and a hidden row. Relayout walks
 * the tree through the filters, stacks the rows that pass and hands the same list to the overlay.
 * Clicks on rows come back as signals that change the node, then end in SelectionChanged or
 * another Relayout. Cleared rows are kept and bound to new nodes later.
 */
#include "ui/composite/TreeList.h"

#include "kvbase/util/PropertySerializer.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"

#include <algorithm>

namespace UI {

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kGrey = 0xFF888888u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kHighlight = 0xFFFFFF00u;
constexpr unsigned kTranslucent = 136;
constexpr int kTextY = 2;
constexpr int kLayoutNameGap = 20;

// The second argument must already be in lower case, since only the first is lowered here;
// SetNameFilter sees to that for the filter text.
bool ContainsLowered(const String& text, const String& lowered)
{
    return static_cast<bool>(text.ToLower().IndexOfString(lowered.CStr(), 0, false));
}

// A non-null key has to be a Window pointer turned into void*. Drawing and filtering read the
// window through it, so that window must live as long as its node is in the list.
const Window* KeyWindow(const void* key)
{
    return static_cast<const Window*>(key);
}

Font* RowFont(const Window& window)
{
    Canvas* canvas = window.GetCanvas();
    return canvas != nullptr ? canvas->GetFont(0u, false).get() : nullptr;
}

int WidthOf(Font* font, const String& text)
{
    return font != nullptr ? font->GetStringWidth(text) : 0;
}

// Puts a parent before its children and leaves the starting node out, so a walk from the root
// never yields the root itself.
void CollectPreOrder(const TreeNode& node, std::vector<std::shared_ptr<TreeNode>>& out)
{
    for (const std::shared_ptr<TreeNode>& child : node.children) {
        out.push_back(child);
        CollectPreOrder(*child, out);
    }
}

} // namespace

// Nodes.

bool TreeNode::Matches(const TreeFilters& filters) const
{
    // Selection decides alone here: a selected node passes whatever its name or property value.
    if (filters.selectedOnly)
        return selected;
    if (!filters.nameFilter.IsEmpty() && !ContainsLowered(text, filters.nameFilter))
        return false;
    // A node without the property fails even when no value is asked for. With matchValue the whole
    // text must be equal, not just a part of it.
    if (filters.propertyNameSet) {
        const std::optional<String> value = GetPropertyValueText();
        if (!value)
            return false;
        if (filters.matchValue && *value != filters.propertyValue)
            return false;
    }
    return true;
}

// True for a node that fails by itself but has a match below it, so the path down to a match stays
// on screen.
bool TreeNode::SubtreeMatches(const TreeFilters& filters) const
{
    if (Matches(filters))
        return true;
    return std::any_of(children.begin(), children.end(),
                       [&](const std::shared_ptr<TreeNode>& child) { return child->SubtreeMatches(filters); });
}

// Appends the rows below this node in display order, not the node itself. A child goes in before
// its own descendants, so a row is at most one level deeper than the row above it; the line
// overlay builds on that.
void TreeNode::CollectRows(bool all, const TreeFilters& filters, std::vector<std::shared_ptr<TreeNode>>& out)
{
    if (!(all || !collapsed || filters.propertyNameSet) || children.empty())
        return;
    for (const std::shared_ptr<TreeNode>& child : children) {
        if (!child->SubtreeMatches(filters))
            continue;
        out.push_back(child);
        // A property name opens the whole tree, and the open state is stored in the nodes.
        // Collapsing a shown node therefore does not last while the name is set, and the nodes
        // stay open after it is cleared.
        if (filters.propertyNameSet)
            child->collapsed = false;
        // The filters are relaxed for this branch alone, hence the copy. Once a node matches by
        // name, its descendants need not: with the filter "list", a node "Track List" shows its
        // child "Row" too.
        TreeFilters below = filters;
        if (!below.nameFilter.IsEmpty() && ContainsLowered(child->text, below.nameFilter))
            below.nameFilter = String();
        // Below a selected node the selection test is dropped, so its unselected descendants are
        // listed as well.
        if (below.selectedOnly && child->selected)
            below.selectedOnly = false;
        child->CollectRows(all, below, out);
    }
}

// None means there is nothing to show: no window, no property name set, or a window without that
// property. This differs from "--", which stands for a property the writer gave no name back for
// and which counts as a value in Matches.
std::optional<String> TreeNode::GetPropertyValueText() const
{
    if (key == nullptr || owner == nullptr || owner->GetPropertyName().IsEmpty())
        return std::nullopt;
    const Window* window = KeyWindow(key);
    const String& name = owner->GetPropertyName();
    const auto& properties = window->GetProperties();
    const auto found = properties.find(name);
    if (found == properties.end())
        return std::nullopt;
    // The writer answers for the stored value; give it the one the window uses.
    Util::PropertyEntry entry;
    entry.TypeName = found->second.TypeName;
    entry.StoredValue = found->second.Value;
    entry.Value = found->second.Value;
    String outName;
    String outType;
    String outText;
    window->GetSerializer().SerializeProperty(name, entry, outName, outType, outText);
    if (outName.IsEmpty())
        return String("--");
    return outText;
}

String TreeNode::GetKeyLayoutName() const
{
    return key != nullptr ? KeyWindow(key)->GetLayoutName() : String();
}

// Rows.

TreeListItem::TreeListItem(Frame* frame, Window* parent, const String& name, const std::shared_ptr<TreeNode>& node)
    : Window(frame, parent, name), node_(node)
{
    SetBounds(0, 0, TreeList::kRowWidth, TreeList::kRowHeight);
}

TreeListItem::~TreeListItem()
{
    Clicked.disconnect_all_slots();
    ExpanderClicked.disconnect_all_slots();
}

// Signal connections are left alone, as the slots look up the node at the time of the click. The
// cached image goes, so nothing drawn for the former node can show up on the new one.
void TreeListItem::Rebind(const String& name, const std::shared_ptr<TreeNode>& node)
{
    SetName(name);
    node_ = node;
    if (GetColorProperty() != 0)
        SetColor(0);
    image_.reset();
    imageFont_ = nullptr;
    imageText_ = String();
    imageColor_ = 0;
}

int TreeListItem::TextX() const
{
    const std::shared_ptr<TreeNode> node = node_.lock();
    return (node ? static_cast<int>(node->depth) : 0) * TreeList::kIndent + 10;
}

// Rect is ordered left, right, top, bottom. The box is centred on the indent of the node's depth,
// where the overlay draws its vertical line. In a row 18 high, c is 9 and the box runs from 5 to
// 13.
Rect TreeListItem::GetExpanderRect() const
{
    const std::shared_ptr<TreeNode> node = node_.lock();
    const int x = (node ? static_cast<int>(node->depth) : 0) * TreeList::kIndent;
    const int c = Height() / 2;
    return {x - 4, x + 4, c - 4, c + 4};
}

bool TreeListItem::OnMouseDown(const MouseEvent& event)
{
    const std::shared_ptr<TreeNode> node = node_.lock();
    const Rect box = GetExpanderRect();
    const bool inBox = event.position.x >= box.left && event.position.x <= box.right && event.position.y >= box.top &&
                       event.position.y <= box.bottom;
    // A node without children has a box too, but a click on it selects the row like a click
    // elsewhere.
    if (inBox && node && !node->children.empty())
        ExpanderClicked();
    else
        Clicked(event.modifiers.Bits());
    return true;
}

void TreeListItem::Draw(DrawContext& context)
{
    const std::shared_ptr<TreeNode> node = node_.lock();
    if (!node)
        return;
    const Rect bounds = GetBounds();
    const int w = bounds.right - bounds.left;
    const int h = bounds.bottom - bounds.top;
    if (node->selected)
        context.DrawRect({0, w, 0, h}, 1, kGrey, kTranslucent);

    const bool hasChildren = !node->children.empty();
    Rect box = GetExpanderRect();
    // A leaf gets a smaller box around the same centre, reaching 2 pixels out instead of 4.
    if (!hasChildren)
        box = {box.left + 2, box.right - 2, box.top + 2, box.bottom - 2};
    context.DrawRect(box, 0, hasChildren ? kBlack : kGrey, 255);
    context.DrawRect({box.left + 1, box.right - 1, box.top + 1, box.bottom - 1}, 1, kWhite, 255);
    if (hasChildren) {
        // The horizontal stroke alone makes a minus for an open node; the vertical one below turns
        // it into a plus for a collapsed one. For a box from 5 to 13 the middle is 5 + 9 / 2 = 9.
        const int cy = box.top + (box.bottom - box.top + 1) / 2;
        context.DrawLine({box.left + 2, cy}, {box.right - 2, cy}, kBlack, false, 255);
        if (node->collapsed) {
            const int cx = box.left + (box.right - box.left + 1) / 2;
            context.DrawLine({cx, box.top + 2}, {cx, box.bottom - 2}, kBlack, false, 255);
        }
    }

    Font* font = RowFont(*this);
    const int textX = TextX();
    const String& filter = node->owner != nullptr ? node->owner->GetNameFilter() : String();
    if (!filter.IsEmpty()) {
        // The position is found in the lowered text but used to cut the original, which relies on
        // both having the same length. Only the first occurrence is highlighted.
        if (const checked_value<unsigned> p = node->text.ToLower().IndexOfString(filter.CStr(), 0, false)) {
            const int x0 = textX + WidthOf(font, node->text.Left(*p));
            const int matched = WidthOf(font, node->text.Mid(*p, filter.Length()));
            context.DrawRect({x0, x0 + matched + 1, 0, h}, 1, kHighlight, kTranslucent);
        }
    }

    const uint32_t color = GetColorProperty();
    // The text image is kept between draws and made again when font, text or colour differs. Row
    // size is not compared; the constructor gives rows a fixed one.
    if (!image_ || imageFont_ != font || imageText_ != node->text || imageColor_ != color) {
        image_ = Text::UpdatePreRenderedText(node->text, font, Width(), Height(), color, 0, 0, std::nullopt);
        imageFont_ = font;
        imageText_ = node->text;
        imageColor_ = color;
    }
    if (image_ && !image_->IsEmpty())
        context.DrawImage(*image_, {0, image_->Width() - 1, 0, image_->Height() - 1}, {textX, kTextY}, 255);

    const int textWidth = WidthOf(font, node->text);
    const String layoutName = node->GetKeyLayoutName();
    // The layout name follows the text: with textX 30 and a text 50 wide it starts at 30 + 20 + 50
    // = 100.
    if (font != nullptr && !layoutName.IsEmpty())
        context.DrawText(font, {textX + kLayoutNameGap + textWidth, kTextY}, layoutName, color, 255);
    const std::optional<String> value = node->GetPropertyValueText();
    // The value is aligned to the right and stops textX short of the edge. In a row 300 wide with
    // textX 30, a value 40 wide starts at 230 and ends at 270.
    if (font != nullptr && value && !value->IsEmpty())
        context.DrawText(font, {w - textX - WidthOf(font, *value), kTextY}, *value, color, 255);
}

// Connecting lines.

TreeListLineOverlay::TreeListLineOverlay(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
}

TreeListLineOverlay::~TreeListLineOverlay() = default;

void TreeListLineOverlay::SetNodes(std::vector<std::shared_ptr<TreeNode>> nodes)
{
    nodes_ = std::move(nodes);
}

void TreeListLineOverlay::Draw(DrawContext& context)
{
    if (nodes_.size() < 2)
        return;
    // The index in nodes_ is also the row's slot in the view, so the list must be exactly the one
    // Relayout placed.
    const auto centre = [](size_t i) { return 9 + TreeList::kRowHeight * static_cast<int>(i); };
    // Each row with deeper rows after it gets a vertical line down to its last direct child, and
    // each direct child a short horizontal one. For depths 1, 2, 3, 2 the first row's line runs
    // from slot 0 to slot 3 with branches at 1 and 3; slot 2 belongs to the second row.
    for (size_t i = 0; i + 1 < nodes_.size(); ++i) {
        const unsigned b = nodes_[i]->depth;
        if (nodes_[i + 1]->depth <= b)
            continue;
        const int x = TreeList::kIndent * static_cast<int>(b);
        int lastChild = centre(i);
        for (size_t k = i + 1; k < nodes_.size(); ++k) {
            const unsigned f = nodes_[k]->depth;
            if (f <= b)
                break;
            if (f == b + 1) {
                context.DrawDottedLine(false, centre(k), x, x + TreeList::kIndent, kBlack, 255);
                lastChild = centre(k);
            }
        }
        context.DrawDottedLine(true, x, centre(i), lastChild, kBlack, 255);
    }
}

// The list.

TreeList::TreeList(Frame* frame, Window* parent, const String& name)
    : Window(frame, parent, name), root_(std::make_shared<TreeNode>())
{
    root_->owner = this;
    // CollectRows stops at a collapsed node, so a closed root would leave the list empty.
    root_->collapsed = false;
    scrollView_ = new ScrollView(frame, this, String("Scroll View"), ScrollView::kFree, ScrollView::kAsNeeded,
                                 ScrollView::kAsNeeded);
    scrollView_->SetBorderColor(kBlack);
    overlay_ = new TreeListLineOverlay(frame, scrollView_, String("Line Overlay"));
    OnBoundsChanged();
}

TreeList::~TreeList()
{
    // Rows go before their nodes, so a row always finds its node.
    Clear();
    for (TreeListItem* row : spareRows_)
        delete row;
    spareRows_.clear();
    SelectionChanged.disconnect_all_slots();
}

void TreeList::OnBoundsChanged()
{
    // Bounds may change before the view exists; the constructor calls this again once it does.
    if (scrollView_ == nullptr)
        return;
    // The view locks its size in its own constructor: set it explicitly.
    scrollView_->SetPosition(0, 0);
    scrollView_->SetSize(Width(), Height());
}

// Gives back the new id, or none when parentKey is not known, in which case nothing is added. A
// null parentKey means the top level. With relayoutNow off the row stays hidden, so a caller can
// add many items and pay for a single Relayout.
std::optional<unsigned> TreeList::AddItem(const String& text, bool relayoutNow, const void* parentKey, const void* key)
{
    TreeNode* parent = root_.get();
    if (parentKey != nullptr) {
        const auto found = nodesByKey_.find(parentKey);
        if (found == nodesByKey_.end())
            return std::nullopt;
        parent = found->second;
    }
    const unsigned id = ++lastId_;
    auto node = std::make_shared<TreeNode>();
    node->text = text;
    node->key = key;
    node->depth = parent->depth + 1;
    node->id = id;
    node->owner = this;
    node->parent = parent;
    // A key used again now names the newer node, and later children added under that key go there.
    nodesByKey_[key] = node.get();
    parent->children.push_back(node);

    const String rowName = String("Tree List Item '%1' (ID %2)").Arg(text).ArgUInt(id);
    TreeListItem* row = nullptr;
    if (!spareRows_.empty()) {
        row = spareRows_.back();
        spareRows_.pop_back();
        row->Rebind(rowName, node);
    } else {
        row = new TreeListItem(GetFrame(), scrollView_, rowName, node);
        // Through the row's node of the moment, so a reused row needs no new slots.
        row->Clicked.connect([this, row](unsigned flags) {
            // The local pointer keeps the node alive while the handler and the SelectionChanged
            // slots run.
            if (const std::shared_ptr<TreeNode> n = row->GetNode())
                OnItemClicked(n, flags);
        });
        row->ExpanderClicked.connect([this, row] {
            if (const std::shared_ptr<TreeNode> n = row->GetNode())
                OnExpanderClicked(n);
        });
    }
    row->Hide(); // shown by the next relayout
    rows_[id] = row;
    node->row = row;
    if (relayoutNow)
        Relayout();
    return id;
}

// Removes the node with its whole subtree, descendants first. An unknown id does nothing.
void TreeList::RemoveItem(unsigned id)
{
    const auto found = rows_.find(id);
    if (found == rows_.end())
        return;
    TreeListItem* row = found->second;
    const std::shared_ptr<TreeNode> node = row->GetNode();
    if (!node)
        return;
    // By the children's own ids, not their keys: a key added twice or a null key names another
    // node, which would go in the child's place and leave the child's row behind.
    const std::vector<std::shared_ptr<TreeNode>> children = node->children; // edited as we go
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        RemoveItem((*child)->id);
    // Must come while the node is still in the tree, because DeselectIds finds it by walking from
    // the root.
    DeselectIds({id});
    rows_.erase(id);
    if (TreeNode* parent = node->parent) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
    }
    node->row = nullptr;
    // The map holds raw pointers, so the entry has to go with its node, but only if a later node
    // has not taken over the key.
    const auto registered = nodesByKey_.find(node->key);
    if (registered != nodesByKey_.end() && registered->second == node.get())
        nodesByKey_.erase(registered);

    // A row that is filtered out or under a collapsed node is not in the view and leaves no gap to
    // close.
    if (const std::optional<size_t> index = scrollView_->IndexOfChild(row)) {
        // Rows below move up one slot each without a relayout.
        const std::vector<ScrollView::Entry> entries = scrollView_->GetEntries();
        // Each later row takes the place of the one before it. With rows at y 0, 20 and 40,
        // removing the second moves the third from 40 to 20. The overlay sits at index 0, ahead of
        // the rows, and so is not moved.
        Point previous {entries[*index].x, entries[*index].y};
        for (size_t j = *index + 1; j < entries.size(); ++j) {
            const Point here {entries[j].x, entries[j].y};
            scrollView_->SetChildPosition(entries[j].window, previous);
            previous = here;
        }
        scrollView_->RemoveChildAt(*index);
    }
    delete row;
    overlay_->SetNodes(CollectVisibleNodes());
    overlay_->Invalidate();
}

// Rows are hidden and kept for AddItem instead of deleted. SelectionChanged is not raised, even if
// selected nodes go.
void TreeList::Clear()
{
    for (const auto& [id, row] : rows_) {
        if (const std::shared_ptr<TreeNode> node = row->GetNode())
            node->row = nullptr;
        row->Rebind(String(), nullptr);
        row->Hide();
        spareRows_.push_back(row);
    }
    rows_.clear();
    // The overlay shares ownership of its nodes, so its list must be emptied for them to be freed.
    overlay_->SetNodes({});
    overlay_->Invalidate();
    scrollView_->RemoveAllChildren();
    DropChildren(*root_);
    nodesByKey_.clear();
}

void TreeList::DropChildren(TreeNode& node)
{
    for (const std::shared_ptr<TreeNode>& child : node.children)
        DropChildren(*child);
    node.children.clear();
}

TreeListItem* TreeList::GetItem(unsigned id) const
{
    const auto found = rows_.find(id);
    return found != rows_.end() ? found->second : nullptr;
}

std::vector<std::shared_ptr<TreeNode>> TreeList::CollectAllNodes() const
{
    std::vector<std::shared_ptr<TreeNode>> out;
    CollectPreOrder(*root_, out);
    return out;
}

std::vector<std::shared_ptr<TreeNode>> TreeList::CollectVisibleNodes() const
{
    std::vector<std::shared_ptr<TreeNode>> out;
    // The root is tested as well: if nothing in the tree passes, the result is empty.
    if (root_->SubtreeMatches(filters_))
        root_->CollectRows(false, filters_, out);
    return out;
}

void TreeList::Relayout()
{
    scrollView_->frozen = true;
    // Read before the view is emptied and restored after the new content size is set, so a rebuild
    // keeps the scroll place.
    const Point scroll = scrollView_->GetScrollPosition();
    scrollView_->RemoveAllChildren();
    for (const std::shared_ptr<TreeNode>& node : CollectAllNodes())
        if (node->row != nullptr)
            node->row->Hide();
    const std::vector<std::shared_ptr<TreeNode>> visible = CollectVisibleNodes();
    for (size_t i = 0; i < visible.size(); ++i) {
        TreeListItem* row = visible[i]->row;
        if (row == nullptr)
            continue;
        row->Show();
        scrollView_->InsertChild(scrollView_->GetEntries().size(), row, {0, kRowHeight * static_cast<int>(i)}, true);
    }
    const Size content {scrollView_->Width(), kRowHeight * static_cast<int>(visible.size())};
    scrollView_->SetContentSize(content);
    overlay_->SetNodes(visible);
    overlay_->Invalidate();
    overlay_->SetBounds(0, 0, content.width, content.height);
    scrollView_->InsertChild(0, overlay_, {0, 0}, true);
    scrollView_->ScrollTo(scroll);
    scrollView_->frozen = false;
    scrollView_->Relayout();
}

void TreeList::SetNameFilter(const String& text)
{
    // Lowered for ContainsLowered and trimmed, so " Play " filters as "play" and blanks alone mean
    // no filter.
    filters_.nameFilter = text.ToLower().Trimmed();
    Relayout();
}

void TreeList::SetPropertyName(const String& name)
{
    if (name == propertyName_)
        return;
    propertyName_ = name;
    filters_.propertyNameSet = !name.IsEmpty();
    Relayout();
    // Comes after Relayout because the new name can open branches and move the selected rows.
    ScrollSelectedIntoView();
}

void TreeList::SetPropertyValueFilter(bool enabled, const String& value)
{
    // Compared before the fields are overwritten. The value only counts in Matches while a
    // property name is set.
    const bool changed = enabled != filters_.matchValue || value != filters_.propertyValue;
    filters_.matchValue = enabled;
    filters_.propertyValue = value;
    if (changed)
        Relayout();
}

void TreeList::ScrollSelectedIntoView()
{
    for (const std::shared_ptr<TreeNode>& node : CollectAllNodes())
        if (node->selected && node->row != nullptr)
            scrollView_->EnsureChildVisible(node->row);
}

// A plain click leaves just this node selected, Ctrl toggles it, and Shift adds it without
// selecting a range. SelectionChanged is raised even if nothing changed, with the ids in tree
// order, including selected nodes that are not on screen.
void TreeList::OnItemClicked(const std::shared_ptr<TreeNode>& node, unsigned flags)
{
    const bool control = (flags & MouseFlag::kCtrl) != 0;
    const bool shift = (flags & MouseFlag::kShift) != 0;
    const std::vector<std::shared_ptr<TreeNode>> all = CollectAllNodes();
    if (!control && !shift) {
        for (const std::shared_ptr<TreeNode>& other : all) {
            if (other == node)
                continue;
            other->selected = false;
            if (other->row != nullptr)
                other->row->Invalidate();
        }
    }
    const bool selected = !(control && node->selected);
    if (selected != node->selected) {
        node->selected = selected;
        if (node->row != nullptr)
            node->row->Invalidate();
    }
    if (node->row != nullptr)
        node->row->Invalidate();
    std::vector<unsigned> ids;
    for (const std::shared_ptr<TreeNode>& n : all)
        if (n->selected)
            ids.push_back(n->id);
    SelectionChanged(ids);
}

void TreeList::OnExpanderClicked(const std::shared_ptr<TreeNode>& node)
{
    node->collapsed = !node->collapsed;
    Relayout();
}

// Moves the selection one visible row up or down. The scan runs against the direction of movement,
// so the last unselected row met before a selected one is its neighbour. For A, B, C with B
// selected, going down scans C, B, A: C becomes the candidate, B is cleared and C selected.
void TreeList::SelectAdjacent(bool downwards)
{
    std::vector<std::shared_ptr<TreeNode>> rows = CollectVisibleNodes();
    if (rows.empty())
        return;
    const auto mark = [](TreeNode& node, bool selected) {
        node.selected = selected;
        if (node.row != nullptr)
            node.row->Invalidate();
    };
    std::vector<std::shared_ptr<TreeNode>> scan = rows;
    if (downwards)
        std::reverse(scan.begin(), scan.end());
    std::shared_ptr<TreeNode> candidate;
    bool metSelected = false;
    for (const std::shared_ptr<TreeNode>& row : scan) {
        if (!row->selected) {
            if (!metSelected)
                candidate = row;
            continue;
        }
        metSelected = true;
        mark(*row, false);
        if (candidate) {
            if (!candidate->selected)
                mark(*candidate, true);
        } else {
            // No unselected row lies beyond this one in the direction of movement, so it keeps its
            // selection.
            mark(*row, true);
        }
    }
    // With nothing visible selected, going down starts at the first row and going up at the last.
    if (!metSelected)
        mark(downwards ? *rows.front() : *rows.back(), true);
    if (filters_.selectedOnly)
        Relayout();
    for (const std::shared_ptr<TreeNode>& row : CollectVisibleNodes()) {
        if (row->selected) {
            SelectionChanged(std::vector<unsigned> {row->id});
            break;
        }
    }
}

// Replaces the selection: with 1 and 2 selected, passing 2 and 3 leaves 2 and 3. Unknown ids are
// ignored, and SelectionChanged is not raised.
void TreeList::SelectIds(const std::vector<unsigned>& ids)
{
    const std::vector<std::shared_ptr<TreeNode>> all = CollectAllNodes();
    for (const std::shared_ptr<TreeNode>& node : all) {
        if (node->selected) {
            node->selected = false;
            if (node->row != nullptr)
                node->row->Invalidate();
        }
        if (std::find(ids.begin(), ids.end(), node->id) != ids.end() && !node->selected) {
            node->selected = true;
            if (node->row != nullptr)
                node->row->Invalidate();
        }
    }
    for (const std::shared_ptr<TreeNode>& node : all)
        if (node->row != nullptr)
            node->row->Invalidate();
    if (filters_.selectedOnly)
        Relayout();
}

void TreeList::DeselectIds(const std::vector<unsigned>& ids)
{
    bool found = false;
    for (const std::shared_ptr<TreeNode>& node : CollectAllNodes()) {
        if (std::find(ids.begin(), ids.end(), node->id) == ids.end())
            continue;
        found = true;
        if (node->selected) {
            node->selected = false;
            if (node->row != nullptr)
                node->row->Invalidate();
        }
    }
    if (filters_.selectedOnly && found)
        Relayout();
}

// Opens the ancestors of every selected node, then scrolls to the first one in tree order. The
// selected nodes' own open state is not touched.
void TreeList::RevealSelection()
{
    std::shared_ptr<TreeNode> first;
    for (const std::shared_ptr<TreeNode>& node : CollectAllNodes()) {
        if (!node->selected)
            continue;
        for (TreeNode* up = node->parent; up != nullptr; up = up->parent)
            up->collapsed = false;
        if (!first)
            first = node;
    }
    if (!first)
        return;
    Relayout();
    const std::vector<std::shared_ptr<TreeNode>> visible = CollectVisibleNodes();
    // Open ancestors are not enough: a filter can still keep the node out of the view.
    if (first->row != nullptr && std::find(visible.begin(), visible.end(), first) != visible.end())
        scrollView_->EnsureChildVisible(first->row);
}

// Affects the selected nodes themselves; their descendants keep their own open or collapsed state.
void TreeList::SetSelectedExpanded(bool expanded)
{
    for (const std::shared_ptr<TreeNode>& node : CollectAllNodes())
        if (node->selected)
            node->collapsed = !expanded;
    Relayout();
}

void TreeList::RedrawSelected()
{
    for (const std::shared_ptr<TreeNode>& node : CollectAllNodes())
        if (node->selected && node->row != nullptr)
            node->row->Invalidate();
}

} // namespace UI
