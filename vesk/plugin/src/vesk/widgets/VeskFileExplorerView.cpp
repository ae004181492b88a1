/*
 * Paints a file tree row by row and adds dragging, activation and single file selection to the
 * toolkit's explorer view. A press moves dragState_ from 0 to 1, enough travel moves it to 2, and
 * the release puts it back to 0; dragMoved and dropped are only emitted in state 2. The mouse
 * handlers do their own work around a call to the base class, and the place of that call matters.
 * Rows belong to the base class and are looked up afresh after a folder toggle, because the toggle
 * refreshes them.
 */
#include "vesk/widgets/VeskFileExplorerView.h"

#include "ui/controls/Bitmap.h"
#include "ui/controls/ImageResource.h"
#include "ui/core/Canvas.h"
#include "ui/core/Cursor.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/VirtualKeys.h"
#include "vesk/widgets/VeskProperScrollBar.h"

#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

namespace UI {

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr unsigned kDragCursor = 18;

// A null or empty image counts as 0 wide, so the layout sums in Draw also work without images.
int ImageWidth(const std::shared_ptr<DIBits>& image)
{
    return image && !image->IsEmpty() ? image->Width() : 0;
}

int ImageHeight(const std::shared_ptr<DIBits>& image)
{
    return image && !image->IsEmpty() ? image->Height() : 0;
}

void DrawWhole(DrawContext& context, const std::shared_ptr<DIBits>& image, const Point& at, unsigned alpha)
{
    if (image && !image->IsEmpty())
        context.DrawImage(*image, image->Bounds(), at, alpha);
}

std::string_view View(const String& text)
{
    return {text.CStr(), text.Length()};
}

// A selected folder at the row's folder or below it: a case-sensitive substring test, as
// folder paths are compared everywhere in the browsers.
bool HighlightsFolder(const std::vector<String>& selectedFolders, const String& path)
{
    // The added slash stops partial names from matching: for a row "a/kick", a selected
    // "a/kick/old" matches but "a/kicks" does not. The row's own folder has no trailing slash and
    // is caught by the equality test.
    const std::string below = std::string(View(path)) + "/";
    for (const String& folder : selectedFolders)
        if (folder == path || View(folder).find(below) != std::string_view::npos)
            return true;
    return false;
}

} // namespace

VeskFileExplorerView::VeskFileExplorerView(Frame* frame, Window* parent, const String& name, int number,
                                           const String& nameText, int ignored, Images images)
    : FileExplorerView(frame, parent, name, number, nameText, ignored, images, false)
{
    // Pads a shorter list with null pointers so that the six reads below are valid; the drawing
    // helpers skip null images.
    images.resize(6);
    closedImage_ = images[0];
    closedHighlightedImage_ = images[1];
    openImage_ = images[2];
    openHighlightedImage_ = images[3];
    folderImage_ = images[4];
    folderHighlightedImage_ = images[5];

    dragImage_ = new Bitmap(frame, nullptr, kDragBitmapName, GetImageResource(kDragImage), {0, 0}, kLayoutNameOnly);
    // The frame owns the image; should it go first, the view must not reach it again.
    dragImageGone_ = dragImage_->destroying.connect([this] { dragImage_ = nullptr; });
    dragImage_->SetAlpha(kDragImageAlpha);
    dragImage_->Hide();
    rowHeight = kRowHeight;
    if (auto* bar = dynamic_cast<VeskProperScrollBar*>(GetScrollBar()))
        bar->ApplySkin(true);
    clicked_ = FileSelected.connect([this](const String& path, bool) { KeepSingleSelection(path); });
}

VeskFileExplorerView::~VeskFileExplorerView()
{
    // Disconnected first so that no selection signal can call into the view during teardown. The
    // image's handler is also cut before the delete, and if the frame has already destroyed the
    // image, the pointer is null and the delete does nothing.
    clicked_.disconnect();
    dragImageGone_.disconnect();
    delete dragImage_;
    dragMoved.disconnect_all_slots();
    dropped.disconnect_all_slots();
    activated.disconnect_all_slots();
}

void VeskFileExplorerView::SetFileIcons(std::shared_ptr<DIBits> selectedIcon, std::shared_ptr<DIBits> unselectedIcon)
{
    fileSelectedIcon_ = std::move(selectedIcon);
    fileUnselectedIcon_ = std::move(unselectedIcon);
}

// Runs after each FileSelected signal and reduces a multiple selection to the file just clicked:
// with a and b selected and b clicked, only b remains.
void VeskFileExplorerView::KeepSingleSelection(const String& clicked)
{
    if (GetSelectedFiles().size() < 2)
        return;
    ClearFileSelection();
    AddFileToSelection(clicked);
}

Point VeskFileExplorerView::ToFrame(const Point& point) const
{
    const Point at = GetAbsolutePosition();
    return {point.x + at.x, point.y + at.y};
}

void VeskFileExplorerView::ToggleRowFolder(unsigned row, unsigned modifiers)
{
    // The path is copied and the old state read before the toggle, since Refresh can replace the
    // rows they come from.
    const String path = GetRows()[row].path;
    const bool wasOpen = GetRows()[row].expanded;
    std::vector<String> changed;
    // With Alt the model fills in the list of changed folders; otherwise the list holds just the
    // clicked one.
    if ((modifiers & MouseFlag::kAlt) != 0) {
        GetModel().SetExpanded(path, !wasOpen, changed);
    } else {
        GetModel().ToggleExpanded(path);
        changed.push_back(path);
    }
    Refresh();
    // The clicked folder's old state sets the direction for the whole list: if it was open, each
    // listed path is removed from the expanded paths, otherwise each is added.
    for (const String& folder : changed) {
        if (wasOpen)
            RemoveExpandedPath(folder);
        else
            AddExpandedPath(folder);
    }
}

bool VeskFileExplorerView::OnMouseDown(const MouseEvent& event)
{
    const std::optional<unsigned> row = HitTestRow(event.position);
    // A press on the arrow skips this toggle and is left to the base class, which receives the
    // event below in either case.
    if (!HitTestArrow(event.position) && row && GetRows()[*row].folder)
        ToggleRowFolder(*row, event.modifiers.Bits());
    if (ArmsDrags()) {
        // Tested again rather than reusing row, because the toggle above may have changed which
        // row lies under the pointer.
        pressedRow_ = HitTestRow(event.position);
        if (dragEnabled_) {
            // The capture keeps moves and the release coming to the view when the pointer leaves
            // it during a drag.
            GetFrame()->SetCaptureWindow(this);
            dragState_ = 1;
            pressPoint_ = event.position;
        }
    }
    return FileExplorerView::OnMouseDown(event);
}

bool VeskFileExplorerView::OnMouseMove(const MouseEvent& event)
{
    if (dragState_ == 1) {
        const float dx = float(event.position.x - pressPoint_.x), dy = float(event.position.y - pressPoint_.y);
        // Straight-line distance from the press: 3 across and 4 down count as 5. The move that
        // crosses the limit only starts the drag; dragMoved begins with the next one.
        if (std::sqrt(dx * dx + dy * dy) > kDragDistance) {
            SetCursorWithOverride(Cursor::FromKind(kDragCursor), false);
            if (dragImage_ != nullptr) {
                dragImage_->Show();
                dragImage_->BringToFront(nullptr);
            }
            dragState_ = 2;
        }
    } else if (dragState_ == 2) {
        // The rows may have shrunk since the press, so the index is checked again. Pinned rows
        // emit no dragMoved, although the image still follows the pointer.
        if (pressedRow_ && *pressedRow_ < GetRows().size() && !GetRows()[*pressedRow_].pinned)
            dragMoved(ToFrame(event.position));
        if (dragImage_ != nullptr) {
            const Point cursor = GetFrame()->GetMousePosition();
            const int w = dragImage_->Width(), h = dragImage_->Height();
            // Centres the image over the pointer with its lower edge at the pointer: for a pointer
            // at 300, 200 and an image of 40 by 20, the corner is 280, 180.
            dragImage_->SetAbsoluteBounds(cursor.x - w / 2, cursor.y - h, w, h);
        }
    }
    return FileExplorerView::OnMouseMove(event);
}

bool VeskFileExplorerView::OnMouseUp(const MouseEvent& event)
{
    // Must come before the reset below, which clears the state it tests. Without a selected node
    // the slots receive an empty string.
    if (dragState_ == 2)
        dropped(ToFrame(event.position), GetSelectedNode().value_or(String()));
    dragState_ = 0;
    pressedRow_.reset();
    pressPoint_ = {0, 0};
    SetCursorWithOverride(Cursor::FromKind(static_cast<unsigned>(CursorKind::Arrow)), false);
    if (dragImage_ != nullptr)
        dragImage_->Hide();
    // The toolkit's release runs while the view still holds the capture it checks for.
    const bool handled = FileExplorerView::OnMouseUp(event);
    GetFrame()->ReleaseCapture();
    return handled;
}

bool VeskFileExplorerView::OnDoubleClick(const MouseEvent& event)
{
    FileExplorerView::OnDoubleClick(event);
    // Read after the base handler, so it reflects any selection change made there.
    if (const std::optional<String> selected = GetSelectedNode())
        activated(*selected);
    return true;
}

bool VeskFileExplorerView::OnKeyDown(int key, unsigned modifiers, int repeat)
{
    // Without a selected node, keypad Enter goes on to the base class like other keys.
    if (key == VirtualKey::kKeypadEnter) {
        if (const std::optional<String> selected = GetSelectedNode()) {
            activated(*selected);
            return true;
        }
    }
    return FileExplorerView::OnKeyDown(key, modifiers, repeat);
}

void VeskFileExplorerView::Draw(DrawContext& context)
{
    const int width = Width(), height = Height();
    const unsigned alpha = GetEffectiveAlpha();
    const int rh = rowHeight;
    const ScrollBar* bar = GetScrollBar();
    const int sb = bar != nullptr && bar->IsVisible() ? bar->Width() : 0;
    // The width of the open highlighted triangle sets the indent for the whole tree, whichever
    // triangle a row shows.
    const int e = ImageWidth(openHighlightedImage_);
    const uint32_t accent = GetPaletteColor("VeskAccentColor").value_or(kBlack);
    const uint32_t plainText = GetPaletteColor("VeskDropDownTextOff").value_or(0xFFFFFFFFu);
    Canvas* canvas = GetCanvas();
    const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(kDragFont, false) : nullptr;
    const bool fileIcons = fileSelectedIcon_ && fileUnselectedIcon_;
    const std::vector<Row>& rows = GetRows();
    const size_t first = GetFirstVisibleRow();
    // Rounded up so that a partly visible last row is drawn too: a height of 100 with rows of 18
    // gives 6 slots. A row height of 0 draws no rows and avoids the division.
    const size_t slots = rh > 0 ? static_cast<size_t>(std::ceil(double(height) / double(rh))) : 0;
    const size_t last = std::min(rows.size(), first + slots);
    for (size_t i = first; i < last; ++i) {
        const Row& row = rows[i];
        const bool expandable = row.folder;
        // Depth 1 starts at the left edge. With a triangle 8 wide, depth 3 gives x0 20 and x1 29.
        const int x0 = (row.depth - 1) * (e + 2);
        const int x1 = x0 + e + 1;
        const int y0 = rh * static_cast<int>(i - first);
        Rect r;
        // A folder's fill starts to the right of its triangle, while a file's fill begins at the
        // left edge whatever its depth.
        r.left = expandable ? x1 + 4 : 0;
        r.right = width - 6 - sb;
        r.top = 1 + y0;
        r.bottom = r.top + rh - 3;
        // The bottom edge is inclusive, hence the added 1. Rows of 18 give a fill 16 high, with
        // one clear pixel above and below.
        const int rHeight = r.bottom - r.top + 1;
        const bool selected = IsFileSelected(row.path);
        if (selected)
            context.DrawRect(r, 1, accent, alpha);
        const bool marked = GetMarkedPath() && *GetMarkedPath() == row.path;
        const bool highlighted = expandable && HighlightsFolder(GetSelectedFolders(), row.path);
        uint32_t color = plainText;
        // A selected file takes precedence, with black text on the accent fill. A highlighted
        // folder with content only gets accent-coloured text, while an empty one, which has no
        // triangle to show the state, gets the fill and black text.
        if (selected) {
            color = kBlack;
        } else if (highlighted) {
            if (row.hasContent) {
                color = accent;
            } else {
                context.DrawRect(r, 1, accent, alpha);
                color = kBlack;
            }
        }
        if (expandable && row.hasContent) {
            const std::shared_ptr<DIBits>& triangle = row.expanded
                                                          ? (highlighted ? openHighlightedImage_ : openImage_)
                                                          : (highlighted ? closedHighlightedImage_ : closedImage_);
            DrawWhole(context, triangle, {x0 + 4, y0 + (rh - ImageHeight(triangle)) / 2}, alpha);
        }
        if (!expandable && fileIcons) {
            const std::shared_ptr<DIBits>& icon = selected ? fileSelectedIcon_ : fileUnselectedIcon_;
            DrawWhole(context, icon, {x0 + 1, y0 + 1 + (rHeight - ImageHeight(icon)) / 2}, alpha);
        }
        // Stays at -1 when no type icon pair exists, so the text below gets no icon gap.
        int typeIconWidth = -1;
        if (row.pinned) {
            const auto icons = GetModel().GetEntryIcons(row.displayName);
            if (icons.first && icons.second) {
                const std::shared_ptr<DIBits>& icon = selected ? icons.first : icons.second;
                DrawWhole(context, icon, {x0, y0}, alpha);
                typeIconWidth = ImageWidth(icon);
            }
        }
        // The text starts after whatever stands before it: a file at x0 20 with an icon 12 wide
        // has its text at 38. The selected icon's width serves both states, so selecting a file
        // does not shift its name.
        int x;
        if (expandable)
            x = x1 + 7;
        else if (row.pinned)
            x = x0 + 1 + (typeIconWidth >= 0 ? typeIconWidth + 5 : 0);
        else
            x = x0 + 1 + (fileIcons ? ImageWidth(fileSelectedIcon_) + 5 : 0);
        // Without a font only the text is skipped; fills and icons are already painted.
        if (!font)
            continue;
        const int y = r.top + rHeight / 2 - font->GetLineHeight() / 2;
        const String name = DisplayableName(row.displayName);
        const String text = marked ? "*" + name : name;
        // Works out as the fill's width minus the triangle's: 200 and 8 give 192.
        const int elideWidth = (r.right - r.left + 1) - (x1 - x0 + 1) + 2;
        context.DrawText(font.get(), {x, y}, font->ElideText(text, elideWidth, 0), color, alpha);
    }
    // Comes last so that child windows such as the scroll bar are painted over the rows.
    Window::Draw(context);
}

} // namespace UI
