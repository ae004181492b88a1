/*
 * Draws the explorer's list and turns mouse, wheel, key and automation input into changes of the
 * tree, the selection and the scroll position. The model flattens its tree into rows_, which
 * drawing, hit tests and lookups read by index, so a change to the tree must be followed by
 * Refresh or Rescan, and indices or references taken before that no longer hold. Refresh flattens
 * the nodes as they are; Rescan reads the disk again and reopens the folders in expandedPaths_.
 * Selections are kept as paths, newest last, and so outlive a rebuild. firstVisibleRow_ counts
 * rows while the scroll bar counts pixels; UpdateScrollBar and OnScrollBarMoved translate between
 * them.
 */
#include "ui/composite/FileExplorerView.h"

#include "kvbase/util/io/Path.h"
#include "ui/controls/PlainScrollBar.h"
#include "ui/controls/ScrollBar.h"
#include "ui/core/AccessibilityServer.h"
#include "ui/core/AutomationRequests.h"
#include "ui/core/Canvas.h"
#include "ui/core/Cursor.h"
#include "ui/core/DIBits.h"
#include "ui/core/DefaultWidgetFactory.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/PropertyTypes.h"
#include "ui/core/VirtualKeys.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace UI {

// Must hold exactly kTextFontCount names: with fewer, the rest of the array would be null
// pointers, and the constructor hands the whole array to the "Text Font" property.
const char* const FileExplorerView::kTextFontNames[kTextFontCount] = {
    "DEFAULTFONT_NORMAL",
    "DEFAULTFONT_SMALL",
    "DEFAULTFONT_SMALLER",
    "DEFAULTFONT_TINY",
    "DEFAULTFONT_LARGE",
    "DEFAULTFONT_LARGER",
    "DEFAULTFONT_EVEN_LARGER",
    "DEFAULTFONT_HUGE",
    "DEFAULTFONT_SUPER_HUGE",
    "DEFAULTFONT_NORMAL_ITALIC",
    "DEFAULTFONT_NORMAL_BOLD",
    "DEFAULTFONT_LARGER_BOLD",
    "DEFAULTFONT_NORMAL_UNDERLINE",
    "DEFAULTFONT_NARROW",
    "DEFAULTFONT_UNICODE",
    "DEFAULTFONT_UNICODE_ITALIC",
    "DEFAULTFONT_MONOSPACE",
};

namespace {

// Either key adds to the selection on a press, and on release keeps a multiple selection from
// shrinking to one file.
constexpr unsigned kCtrlOrShift = MouseFlag::kCtrl | MouseFlag::kShift;

// A missing or empty image counts as 0 wide, so the layout can add widths without testing each
// image first.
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

// The length of the well-formed UTF-8 sequence at s, 0 when there is none.
size_t SequenceLength(const unsigned char* s, size_t left)
{
    const unsigned c = s[0];
    if (c < 0x80)
        return 1;
    size_t length;
    unsigned minimum;
    // 0xC0 and 0xC1 are left out because they could only begin an overlong form of an ASCII
    // character.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (left < length)
        return 0;
    // The mask keeps the lead byte's payload: 0x1F for length 2, 0x0F for 3, 0x07 for 4. For C3 A9
    // that gives 3, then 3 << 6 | 0x29 = 0xE9.
    unsigned code = c & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((s[k] & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (s[k] & 0x3Fu);
    }
    // Right-looking bytes can still spell a code that UTF-8 forbids: an overlong form such as E0
    // 80 80, a surrogate half, or a value past the end such as F4 90 80 80, which is 0x110000.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// File names are bytes; the text drawing wants UTF-8. A byte that is not part of a well-formed
// sequence shows as U+FFFD, so the rest of the name still shows.
String Displayable(const String& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.CStr());
    const size_t length = text.Length();
    std::string out;
    bool replaced = false;
    for (size_t i = 0; i < length;) {
        const size_t n = SequenceLength(bytes + i, length - i);
        if (n == 0) {
            // These three bytes are U+FFFD in UTF-8. Only one input byte is skipped, so decoding
            // picks up again at the next one: 'a', 0xFF, 'b' shows as 'a', U+FFFD, 'b'.
            out += "\xEF\xBF\xBD";
            replaced = true;
            ++i;
        } else {
            out.append(reinterpret_cast<const char*>(bytes + i), n);
            i += n;
        }
    }
    return replaced ? String(out.c_str(), static_cast<unsigned>(out.size())) : text;
}

} // namespace

FileExplorerView::FileExplorerView(Frame* frame, Window* parent, const String& name, int number, const String& nameText,
                                   int, Images images, bool scrollBarInParent)
    : Window(frame, parent, name), number_(number), nameText_(nameText),
      scrollBarInParent_(scrollBarInParent && parent != nullptr), images_(std::move(images))
{
    // Guarantees that the fixed indices used here and in Draw exist, however many images the
    // caller passed; the added ones are null.
    images_.resize(6);
    model_.SetView(this);
    Window* barParent = scrollBarInParent_ ? parent : this;
    Window* made = nullptr;
    if (Canvas* canvas = GetCanvas())
        made = canvas->GetDefaultWidgetFactory().CreateScrollBar(frame, barParent, String("Scroll Bar"), true);
    // The cast gives null both when nothing was made and when the factory made something that is
    // not a ScrollBar; the fallback handles the two alike.
    scrollBar_ = dynamic_cast<ScrollBar*>(made);
    if (scrollBar_ == nullptr) {
        // Without a registered creator the view still scrolls, with the toolkit's plain bar.
        delete made;
        scrollBar_ = new PlainScrollBar(frame, barParent, String("Scroll Bar"), 1);
    }
    // The parent decides more than the place: OwnsVisibleBar and the destructor both ask it
    // whether the bar belongs to this view.
    if (scrollBar_->GetParent() != barParent)
        scrollBar_->SetParent(barParent, nullptr);
    barMoved_ = scrollBar_->PositionChanged.connect([this](int position) { OnScrollBarMoved(position); });
    // The bar can be destroyed before the view, for instance along with the parent that holds it.
    // Clearing the pointer keeps later calls and the destructor off a dead object.
    barGone_ = scrollBar_->destroying.connect([this] { scrollBar_ = nullptr; });
    // This image sets the indent step for rows, the size of the arrow's hit area and the start of
    // folder names.
    if (images_[3]) {
        iconWidth_ = images_[3]->Width();
        iconHeight_ = images_[3]->Height();
    }

    // One property drives both the file and the folder font; the highlighted row's font is set
    // through SetFonts alone.
    AddEnumProperty<TextFont>(kTextFontTypeName, kTextFontNames, kTextFontCount, "Text Font", TextFont::kNormal,
                              [this] {
                                  const TextFont font = GetProperty<TextFont>("Text Font").ValueOr(TextFont::kNormal);
                                  fileFont_ = font;
                                  folderFont_ = font;
                                  InvalidateAll();
                              });
    // Pairs each property with the member it feeds, so that one loop can register and connect all
    // the colours.
    struct ColorProperty {
        const char* name;
        uint32_t initial;
        checked_value<unsigned> FileExplorerView::*field;
    };
    const ColorProperty colors[] = {
        {"Selected Text Color", kDefaultSelectedTextColor, &FileExplorerView::selectedTextColor_},
        {"Text Color", kDefaultTextColor, &FileExplorerView::textColor_},
        {"Outline Color", kDefaultOutlineColor, &FileExplorerView::outlineColor_},
        {"Selected Fill Color", kDefaultSelectedFillColor, &FileExplorerView::selectedFillColor_},
        {"Highlight Fill Color", kDefaultHighlightFillColor, &FileExplorerView::highlightFillColor_},
    };
    for (const ColorProperty& c : colors) {
        AddProperty<unsigned>(c.name, PropertyType::kColor, c.initial);
        // The slot outlives this loop and the local table, so it captures its own copies of the
        // name and the member pointer, not the entry.
        const String propertyName(c.name);
        const auto field = c.field;
        // A value that is not a colour leaves the built-in constant in force.
        ConnectChanged(propertyName, [this, propertyName, field] {
            this->*field = GetProperty<unsigned>(propertyName);
            InvalidateAll();
        });
    }
    AddProperty<unsigned>("Selected Fill Alpha", PropertyType::kUInt, kDefaultSelectedFillAlpha);
    ConnectChanged("Selected Fill Alpha", [this] {
        // This amount is taken away from the window's alpha in FillAlpha, so a larger value makes
        // the fill fainter.
        selectedFillAlpha_ = GetProperty<unsigned>("Selected Fill Alpha").ValueOr(0);
        InvalidateAll();
    });
    AddProperty<Point>("Built-in Icon Offset", PropertyType::kPoint, builtInIconOffset_);
    ConnectChanged("Built-in Icon Offset", [this] {
        builtInIconOffset_ = GetProperty<Point>("Built-in Icon Offset").ValueOr(Point {});
        InvalidateAll();
    });
    AddProperty<int>("Text X-Offset", PropertyType::kInt, textXOffset_);
    ConnectChanged("Text X-Offset", [this] {
        textXOffset_ = GetProperty<int>("Text X-Offset").ValueOr(0);
        InvalidateAll();
    });
    AddProperty<bool>("Allow Enter Functionality", PropertyType::kBool, false);
    ConnectChanged("Allow Enter Functionality", [this] {
        allowEnterFunctionality_ = GetProperty<bool>("Allow Enter Functionality").ValueOr(false);
    });
}

FileExplorerView::~FileExplorerView()
{
    // Disconnected first, so that deleting the bar below does not call back into a view that is
    // being torn down.
    barMoved_.disconnect();
    barGone_.disconnect();
    // A bar in the parent would outlive the view it scrolls.
    if (scrollBar_ != nullptr && scrollBar_->GetParent() != this)
        delete scrollBar_;
    scrollBar_ = nullptr;
    FileSelected.disconnect_all_slots();
    FolderSelected.disconnect_all_slots();
    SelectionChanged.disconnect_all_slots();
    FileMoved.disconnect_all_slots();
    FolderRenamed.disconnect_all_slots();
    FileActivated.disconnect_all_slots();
    FolderActivated.disconnect_all_slots();
}

String FileExplorerView::DisplayableName(const String& name)
{
    return Displayable(name);
}

void FileExplorerView::SortFiles(std::vector<FileExplorerNode::FileEntry>& files)
{
    // FileNameLess with each key made once, the keys side by side in one block the view keeps.
    sortBlock_.clear();
    sortKeys_.clear();
    sortKeys_.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        // Offsets and not pointers, because the block may move as it grows; the base address is
        // taken only once all the keys are in.
        const size_t offset = sortBlock_.size();
        FileExplorer::AppendFileNameKey(sortBlock_, files[i]);
        sortKeys_.push_back({offset, sortBlock_.size() - offset, i});
    }
    const char* base = sortBlock_.data();
    // std::sort is not stable, so files whose keys compare equal may come out in either order.
    std::sort(sortKeys_.begin(), sortKeys_.end(), [base](const SortKey& a, const SortKey& b) {
        return FileExplorer::NaturalLess(base + a.offset, a.length, base + b.offset, b.length);
    });
    // The entries follow their keys, cycle by cycle, in place.
    for (size_t i = 0; i < sortKeys_.size(); ++i) {
        if (sortKeys_[i].index == i)
            continue;
        // With sorted indices 2, 0, 1 the first entry is held, files[2] moves to 0, files[1] to 2,
        // and the held one lands at 1. Each index set to its own position marks the place as done,
        // so the outer loop passes over it.
        size_t at = i;
        FileExplorerNode::FileEntry held = std::move(files[i]);
        while (sortKeys_[at].index != i) {
            const size_t from = sortKeys_[at].index;
            files[at] = std::move(files[from]);
            sortKeys_[at].index = at;
            at = from;
        }
        files[at] = std::move(held);
        sortKeys_[at].index = at;
    }
}

// Rows and scrolling.

void FileExplorerView::SetRootFolder(const String& path)
{
    model_.SetRootFolder(path);
    // Must come before UpdateScrollBar, which derives the bar's position from this row.
    firstVisibleRow_ = 0;
    model_.BuildRows(rows_);
    UpdateScrollBar();
    InvalidateAll();
}

void FileExplorerView::Refresh()
{
    // Folders already read are not read again, so changes on disk to them show only after Rescan.
    model_.BuildRows(rows_);
    UpdateScrollBar();
    InvalidateAll();
}

void FileExplorerView::Rescan()
{
    // Reading is synchronous and blocks the UI, so the wait cursor has to be applied before it
    // starts.
    Cursor::FromKind(static_cast<unsigned>(CursorKind::Wait)).Apply();
    model_.listingCount = 0;
    const FileExplorer::Options& o = model_.options;
    // Order matters: the refresh discards the nodes that were read, then the expanded list opens
    // folders in the fresh tree, and only then can the rows be built.
    model_.GetRootNode().Refresh(o.hideHiddenFiles, o.foldersOnly, o.noSubFolders);
    model_.GetRootNode().ApplyExpandedList(expandedPaths_);
    model_.BuildRows(rows_);
    UpdateScrollBar();
    InvalidateAll();
    Cursor::ApplyArrow();
}

unsigned FileExplorerView::SlotCount() const
{
    if (rowHeight <= 0 || Height() <= 0)
        return 0;
    // Rounds up so that a row cut off at the bottom is drawn and can be clicked: height 105 with
    // rows of 20 gives 6 slots.
    return static_cast<unsigned>((Height() + rowHeight - 1) / rowHeight);
}

unsigned FileExplorerView::PageRows() const
{
    // Rounds down to whole rows, 5 for height 105 with rows of 20; paging and EnsureRowVisible
    // count on rows shown in full.
    return rowHeight <= 0 || Height() <= 0 ? 0u : static_cast<unsigned>(Height() / rowHeight);
}

unsigned FileExplorerView::GetVisibleRowCount() const
{
    return SlotCount();
}

bool FileExplorerView::OwnsVisibleBar() const
{
    // A bar placed in the parent stands outside the view and takes nothing from the list's width.
    return scrollBar_ != nullptr && scrollBar_->GetParent() == this && scrollBar_->IsVisible();
}

int FileExplorerView::ListWidth() const
{
    return Width() - (OwnsVisibleBar() ? scrollBar_->Width() : 0);
}

uint8_t FileExplorerView::FillAlpha() const
{
    // Subtracting as int lets the clamp see a negative result: alpha 100 less 150 gives 0 instead
    // of wrapping round to a strong fill.
    return static_cast<uint8_t>(std::clamp(int(GetEffectiveAlpha()) - int(selectedFillAlpha_), 0, 255));
}

void FileExplorerView::UpdateScrollBar()
{
    // The pixels that do not fit, computed wide so that many rows cannot overflow: 30 rows of 20
    // in a height of 400 leave 200. A negative value means there is room to spare, and the list
    // starts at row 0.
    const long long extra = static_cast<long long>(rows_.size()) * rowHeight - Height();
    if (extra < 0)
        firstVisibleRow_ = 0;
    if (scrollBar_ == nullptr)
        return;
    const int maximum = static_cast<int>(std::clamp<long long>(extra, INT32_MIN, INT32_MAX));
    // The limits go in first with the old position; the second call then sets the position within
    // the limits read back from the bar.
    scrollBar_->SetRange(0, maximum, scrollBar_->GetPosition(), scrollBar_->GetPageSize());
    scrollBar_->SetRange(
        scrollBar_->GetMinimum(), scrollBar_->GetMaximum(),
        static_cast<int>(std::min<long long>(static_cast<long long>(firstVisibleRow_) * rowHeight, INT32_MAX)),
        scrollBar_->GetPageSize());
    // Rows gone from the end leave the bar at its end: the rows follow it, as after a move.
    if (extra >= 0 && static_cast<long long>(firstVisibleRow_) * rowHeight > extra && rowHeight > 0)
        firstVisibleRow_ = static_cast<unsigned>(std::ceil(static_cast<float>(maximum) / rowHeight));
    if (extra >= 0)
        scrollBar_->Show();
    else
        scrollBar_->Hide();
}

void FileExplorerView::OnScrollBarMoved(int position)
{
    if (rowHeight <= 0)
        return;
    // The list moves by whole rows, rounding up: with rows of 20, position 25 shows row 2 first.
    // Rounding down would leave the last row cut off at the bar's end. The lower bound keeps a
    // negative position out of the unsigned cast.
    firstVisibleRow_ = static_cast<unsigned>(std::max(0.0f, std::ceil(static_cast<float>(position) / rowHeight)));
    InvalidateAll();
    OnScrolled();
}

void FileExplorerView::OnBoundsChanged()
{
    if (scrollBar_ == nullptr)
        return;
    const int h = Height();
    scrollBar_->SetSize(scrollBar_->Width(), h);
    // The page size is the view's height, in pixels like the range and the position.
    scrollBar_->SetRange(scrollBar_->GetMinimum(), scrollBar_->GetMaximum(), scrollBar_->GetPosition(), h);
    if (scrollBarInParent_) {
        const Rect at = GetFrameRect();
        // The bar is not a child here, so it needs absolute coordinates, 3 pixels to the right of
        // the view.
        scrollBar_->SetAbsoluteBounds(at.left + Width() + 3, at.top, scrollBar_->Width(), scrollBar_->Height());
    } else {
        scrollBar_->SetPosition(Width() - scrollBar_->Width(), 0);
    }
    // The range depends on the height, so it is worked out again after a resize.
    UpdateScrollBar();
}

bool FileExplorerView::OnMouseWheel(const MouseEvent& event)
{
    if (scrollBar_ == nullptr)
        return false;
    const Rect view = GetFrameRect();
    const Rect bar = scrollBar_->GetFrameRect();
    // The bar does the scrolling and expects positions relative to itself. With the view at x 10
    // and the bar at 210, an event at 50 is passed on as -150.
    return scrollBar_->OnMouseWheel(
        event.At({event.position.x + view.left - bar.left, event.position.y + view.top - bar.top}));
}

void FileExplorerView::EnsureRowVisible(const String& path)
{
    const std::optional<unsigned> r = FindRow(path);
    if (!r || scrollBar_ == nullptr || !scrollBar_->HasRange())
        return;
    const long long c = firstVisibleRow_;
    // The last row shown in full. When not even one row fits, this falls below the first and
    // nothing is scrolled.
    const long long d = c + PageRows() - 1;
    if (d < c || (c <= *r && *r <= d))
        return;
    // Scrolls no further than needed. With rows 5 to 14 in view, row 17 moves the first row to 8,
    // while row 2 becomes the first row itself.
    long long f = c;
    if (*r > d)
        f += *r - d;
    else if (*r < c)
        f = *r;
    firstVisibleRow_ = static_cast<unsigned>(std::clamp<long long>(f, 0, static_cast<long long>(rows_.size()) - 1));
    // Passes the new first row on to the scroll bar as well as repainting.
    Refresh();
}

void FileExplorerView::EnsureSelectionVisible()
{
    // Files go before folders, and within each list the path added last counts.
    if (!selectedFiles_.empty())
        EnsureRowVisible(selectedFiles_.back());
    else if (!selectedFolders_.empty())
        EnsureRowVisible(selectedFolders_.back());
}

std::optional<unsigned> FileExplorerView::FindRow(const String& path) const
{
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].path == path)
            return static_cast<unsigned>(i);
    return std::nullopt;
}

std::optional<unsigned> FileExplorerView::GetCurrentRow() const
{
    const std::optional<String> file = GetSelectedNode();
    const std::optional<String> folder = GetSelectedFolder();
    // With both a file and a folder selected, the row nearer the top of the list is taken as the
    // current one.
    for (size_t i = 0; i < rows_.size(); ++i)
        if ((file && rows_[i].path == *file) || (folder && rows_[i].path == *folder))
            return static_cast<unsigned>(i);
    return std::nullopt;
}

Rect FileExplorerView::GetArrowRect(unsigned row) const
{
    if (row >= rows_.size())
        return {999, 999, 999, 999};
    // The same indent as in Draw, and the two must stay in step. The edges are inclusive: an icon
    // width of 16 at depth 3 gives 36 to 53.
    const int left = (rows_[row].depth - 1) * (iconWidth_ + 2);
    const int top = (static_cast<int>(row) - static_cast<int>(firstVisibleRow_)) * rowHeight;
    return {left, left + iconWidth_ + 1, top, top + rowHeight - 1};
}

std::optional<unsigned> FileExplorerView::HitTestArrow(const Point& point) const
{
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].folder)
            continue;
        const Rect r = GetArrowRect(static_cast<unsigned>(i));
        if (point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom)
            return static_cast<unsigned>(i);
    }
    return std::nullopt;
}

std::optional<unsigned> FileExplorerView::HitTestRow(const Point& point) const
{
    const unsigned slots = SlotCount();
    // No slots also covers a row height of 0 or less, so the division below never sees one.
    if (slots == 0 || point.x < 0 || point.x > Width() - 1 || point.y < 0)
        return std::nullopt;
    const unsigned slot = static_cast<unsigned>(point.y / rowHeight);
    if (slot >= slots)
        return std::nullopt;
    // With rows of 20, y 45 falls in slot 2; if row 5 is the first visible one, that is row 7. A
    // sum past the last row means the blank space below the list.
    const size_t row = static_cast<size_t>(firstVisibleRow_) + slot;
    if (row >= rows_.size())
        return std::nullopt;
    return static_cast<unsigned>(row);
}

void FileExplorerView::RemoveExpandedPath(const String& path)
{
    expandedPaths_.erase(std::remove(expandedPaths_.begin(), expandedPaths_.end(), path), expandedPaths_.end());
}

// Selections.

std::optional<String> FileExplorerView::GetSelectedNode() const
{
    // The list keeps the order of selection, so its last entry is the current file.
    return selectedFiles_.empty() ? std::nullopt : std::optional<String>(selectedFiles_.back());
}

std::optional<String> FileExplorerView::GetSelectedFolder() const
{
    return selectedFolders_.empty() ? std::nullopt : std::optional<String>(selectedFolders_.back());
}

bool FileExplorerView::IsFileSelected(const String& path) const
{
    return std::find(selectedFiles_.begin(), selectedFiles_.end(), path) != selectedFiles_.end();
}

bool FileExplorerView::IsFolderSelected(const String& path) const
{
    return std::find(selectedFolders_.begin(), selectedFolders_.end(), path) != selectedFolders_.end();
}

void FileExplorerView::AddFileToSelection(const String& path)
{
    // Keeps each path once; a path selected earlier keeps its place and does not become the
    // newest.
    if (!IsFileSelected(path))
        selectedFiles_.push_back(path);
}

void FileExplorerView::AddFolderToSelection(const String& path)
{
    if (!IsFolderSelected(path))
        selectedFolders_.push_back(path);
}

void FileExplorerView::ExtendFileSelection()
{
    // Finds the topmost and lowest selected files among the rows and fills the gap: with rows 3
    // and 7 selected, the files in 4 to 6 join them. Selected files without a row do not count,
    // and folders in between are passed over.
    std::optional<size_t> lo, hi;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!IsFileSelected(rows_[i].path))
            continue;
        if (!lo)
            lo = i;
        hi = i;
    }
    if (!lo)
        return;
    for (size_t i = *lo; i <= *hi; ++i)
        if (!rows_[i].folder)
            AddFileToSelection(rows_[i].path);
}

// Configuration.

void FileExplorerView::SetBorderWidth(unsigned rings)
{
    if (rings == borderRings_)
        return;
    borderRings_ = rings;
    InvalidateAll();
}

void FileExplorerView::SetShowFolderIcons(bool show)
{
    if (show == showFolderIcons_)
        return;
    showFolderIcons_ = show;
    InvalidateAll();
}

void FileExplorerView::SetHideEmptyFolderArrows(bool hide)
{
    if (hide == hideEmptyFolderArrows_)
        return;
    hideEmptyFolderArrows_ = hide;
    InvalidateAll();
}

// A colour passed without a value makes Draw fall back to its built-in constant.
void FileExplorerView::SetColors(checked_value<unsigned> text, checked_value<unsigned> selectedText,
                                 checked_value<unsigned> highlightFill, checked_value<unsigned> selectedFill,
                                 checked_value<unsigned> outline)
{
    textColor_ = text;
    selectedTextColor_ = selectedText;
    highlightFillColor_ = highlightFill;
    selectedFillColor_ = selectedFill;
    outlineColor_ = outline;
}

void FileExplorerView::SetFileIcons(std::shared_ptr<DIBits> selectedIcon, std::shared_ptr<DIBits> icon)
{
    // Stored in the reverse of the argument order: first is the plain icon and second the selected
    // one, as Draw expects.
    fileIcons_ = std::make_pair(std::move(icon), std::move(selectedIcon));
}

void FileExplorerView::SetFonts(TextFont fileRow, TextFont folderRow, TextFont highlightedRow)
{
    // A later change of the "Text Font" property overwrites the file and folder fonts set here.
    fileFont_ = fileRow;
    folderFont_ = folderRow;
    highlightFont_ = highlightedRow;
}

// Drawing.

void FileExplorerView::Draw(DrawContext& context)
{
    const int w = Width();
    const int h = Height();
    const int r = rowHeight;
    const uint8_t alpha = GetEffectiveAlpha();
    const uint8_t fillAlpha = FillAlpha();
    const int listRight = ListWidth() - 1;
    const uint32_t selectedFill = selectedFillColor_.ValueOr(kDefaultSelectedFillColor);
    const uint32_t highlightFill = highlightFillColor_.ValueOr(kDefaultHighlightFillColor);
    // One past the last row to draw. When the first visible row lies beyond the rows, the loop
    // does not run at all.
    const size_t last = std::min<size_t>(rows_.size(), static_cast<size_t>(firstVisibleRow_) + SlotCount());
    const bool fileIcons = fileIcons_ && fileIcons_->first && fileIcons_->second;
    Canvas* canvas = GetCanvas();
    for (size_t m = firstVisibleRow_; m < last; ++m) {
        const Row& row = rows_[m];
        const int top = static_cast<int>(m - firstVisibleRow_) * r;
        const Rect rect {0, listRight, top, top + r - 1};
        const bool selected = IsFileSelected(row.path);
        const bool highlighted = highlightedPath_ && *highlightedPath_ == row.path;
        const bool marked = markedPath_ && *markedPath_ == row.path;
        const bool folderSelected = row.folder && IsFolderSelected(row.path);
        if (folderSelected)
            context.DrawRect(rect, 1, selectedFill, fillAlpha);
        // Selection wins over the highlight, so a row that is both gets the selected fill only.
        if (selected)
            context.DrawRect(rect, 1, selectedFill, fillAlpha);
        else if (highlighted)
            context.DrawRect(rect, 1, highlightFill, fillAlpha);
        // The row where the drag began is not marked as a target, since letting go there moves
        // nothing.
        if (dragging_ && dropRow_ && *dropRow_ == m && !(pressRow_ && *pressRow_ == m))
            context.DrawRect(rect, 0, highlightFill, fillAlpha);
        const uint32_t color = selected || folderSelected ? selectedTextColor_.ValueOr(kDefaultSelectedTextColor)
                                                          : textColor_.ValueOr(kDefaultTextColor);
        const int indent = (iconWidth_ + 2) * (row.depth - 1);
        int textX;
        if (row.folder) {
            const std::shared_ptr<DIBits>& arrow = row.expanded ? images_[2] : images_[0];
            // Only the arrow is left out for an empty folder; the name's position does not depend
            // on it, so names stay aligned.
            if (!(hideEmptyFolderArrows_ && !row.hasContent))
                DrawWhole(context, arrow, {indent + 4, top + (r - ImageHeight(arrow)) / 2}, alpha);
            if (showFolderIcons_)
                DrawWhole(context, images_[5],
                          {ImageWidth(arrow) + indent + 5, top + (r - ImageHeight(images_[5])) / 2}, alpha);
            textX = iconWidth_ + indent + 1 + 6 + (showFolderIcons_ ? ImageWidth(images_[5]) : 0);
        } else if (!row.pinned) {
            textX = indent + 3 + textXOffset_;
            if (fileIcons) {
                DrawWhole(context, selected ? fileIcons_->second : fileIcons_->first, {indent + 5, top + 3}, alpha);
                // The selected icon's width is used whichever icon was drawn, so the name does not
                // shift when the row is selected.
                textX += ImageWidth(fileIcons_->second) + 5;
            }
        } else {
            textX = indent + 3;
            const auto icons = model_.GetEntryIcons(row.displayName);
            if (icons.first && icons.second) {
                // In this pair the selected icon comes first, the other way round from fileIcons_.
                const std::shared_ptr<DIBits>& icon = selected ? icons.first : icons.second;
                DrawWhole(context, icon, {builtInIconOffset_.x + indent, top + builtInIconOffset_.y}, alpha);
                textX += ImageWidth(icon) + 5;
            }
        }
        // A folder keeps its own font even when highlighted; the highlight font applies to the
        // other rows.
        const TextFont fontIndex = row.folder ? folderFont_ : highlighted ? highlightFont_ : fileFont_;
        const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(static_cast<unsigned>(fontIndex), false)
                                                             : nullptr;
        if (font) {
            const String name = Displayable(row.displayName);
            const String text = marked ? "*" + name : name;
            // Centres the line in the row: a row of 20 with a line height of 14 starts the text 10
            // - 7 = 3 below the top, plus textYOffset.
            const int y = top + textYOffset + r / 2 - font->GetLineHeight() / 2;
            context.DrawText(font.get(), {textX, y}, text, color, alpha);
        }
    }
    if (borderRings_ > 0) {
        const uint32_t outline = outlineColor_.ValueOr(kDefaultOutlineColor);
        // Each ring lies one pixel inside the one before, and they are drawn after the rows so
        // that the fills do not cover them.
        for (unsigned i = 0; i < borderRings_; ++i) {
            const int k = static_cast<int>(i);
            context.DrawRect({k, w - 1 - k, k, h - 1 - k}, 0, outline, alpha);
        }
    }
    Window::Draw(context);
}

// Mouse.

bool FileExplorerView::OnMouseDown(const MouseEvent& event)
{
    Frame* frame = GetFrame();
    // Capture brings the release here even when the pointer has left the view; OnMouseUp acts only
    // while it is held.
    frame->SetCaptureWindow(this);
    if (const std::optional<unsigned> arrow = HitTestArrow(event.position)) {
        // Path and state are copied first because Refresh rebuilds the rows; the loop below still
        // needs the state from before the click.
        const String path = rows_[*arrow].path;
        const bool expanded = rows_[*arrow].expanded;
        std::vector<String> changed;
        // Alt opens or closes the whole subtree, and the model reports each folder it changed; a
        // plain click changes just this one.
        if (event.modifiers.Alt()) {
            model_.SetExpanded(path, !expanded, changed);
        } else {
            model_.ToggleExpanded(path);
            changed.push_back(path);
        }
        Refresh();
        for (const String& q : changed) {
            OnFolderExpansionChanged(Util::Path::AsFolder(q), !expanded);
            if (expanded)
                RemoveExpandedPath(q);
            else
                AddExpandedPath(q);
        }
    } else if (const std::optional<unsigned> hit = HitTestRow(event.position)) {
        if (model_.options.editingAllowed) {
            dragging_ = true;
            pressRow_ = *hit;
            UpdateDropTarget(event.position);
        }
        // A copy, since the double-click handling and the connected slots may rebuild the rows
        // before the last use.
        const Row row = rows_[*hit];
        const bool multi = multiSelect && (event.modifiers.Bits() & kCtrlOrShift) != 0;
        if (row.folder) {
            if (activateFoldersOnSingleClick)
                OnDoubleClick(event);
            // Pressing on a folder that is already selected keeps the whole selection, so that
            // several items can be dragged together.
            if (!multi && !IsFolderSelected(row.path)) {
                ClearFileSelection();
                ClearFolderSelection();
            }
            AddFolderToSelection(row.path);
            InvalidateAll();
            FolderSelected(row.path, row.pinned);
            SelectionChanged();
        } else if (row.pinned) {
            // A pinned entry is always selected alone, even with Ctrl or Shift held.
            ClearFileSelection();
            ClearFolderSelection();
            AddFileToSelection(row.path);
            FileSelected(row.path, true);
            SelectionChanged();
            InvalidateAll();
        } else {
            if (multi) {
                AddFileToSelection(row.path);
            } else if (!IsFileSelected(row.path)) {
                // As with folders, a press on a selected file leaves the selection alone; a plain
                // release on the same row narrows it later.
                ClearFileSelection();
                ClearFolderSelection();
                AddFileToSelection(row.path);
            }
            if (event.modifiers.Shift())
                ExtendFileSelection();
            FileSelected(row.path, false);
            SelectionChanged();
            InvalidateAll();
        }
    }
    frame->SetFocusWindow(this);
    return true;
}

bool FileExplorerView::OnMouseUp(const MouseEvent& event)
{
    Frame* frame = GetFrame();
    // Without the capture, the press did not begin here and the release is not this view's to
    // handle.
    if (frame->GetCaptureWindow() != this)
        return false;
    frame->ReleaseCapture();
    if (model_.options.editingAllowed && !HitTestArrow(event.position)) {
        if (const std::optional<unsigned> hit = HitTestRow(event.position)) {
            const Row& row = rows_[*hit];
            // A plain click that ended where it began: this does the narrowing that the press put
            // off so that a drag stayed possible.
            if ((event.modifiers.Bits() & kCtrlOrShift) == 0 && pressRow_ && dropRow_ && *pressRow_ == *dropRow_ &&
                !row.folder) {
                selectedFiles_ = {row.path};
            } else if (dragging_ && dropRow_ && !(pressRow_ && *pressRow_ == *dropRow_)) {
                // A string of its own, as MoveSelectionTo rebuilds the rows that the reference
                // points into. A pinned row stands for the root, a folder for itself and a file
                // for the folder holding it.
                String destination;
                if (row.pinned)
                    destination = FileExplorer::StripTrailingBackslash(model_.GetRootFolder());
                else if (row.folder)
                    destination = row.path;
                else
                    destination = Util::Path::ToNativeFolder(
                        Util::Path::GetParentFolder(Util::Path::Normalize(row.path)));
                MoveSelectionTo(destination);
            }
        }
    }
    // Cleared whatever the outcome, so that later mouse moves no longer follow a drop target.
    dragging_ = false;
    dropRow_.reset();
    InvalidateAll();
    return true;
}

bool FileExplorerView::OnMouseMove(const MouseEvent& event)
{
    if (dragging_)
        UpdateDropTarget(event.position);
    return true;
}

bool FileExplorerView::OnDoubleClick(const MouseEvent& event)
{
    // The second of two quick clicks on an arrow counts as another press, so the folder toggles
    // back instead of being activated.
    if (HitTestArrow(event.position))
        return OnMouseDown(event);
    const std::optional<unsigned> hit = HitTestRow(event.position);
    if (!hit)
        return true;
    const Row row = rows_[*hit];
    if (row.folder) {
        model_.ToggleExpanded(row.path);
        Refresh();
        FolderActivated(row.path, row.pinned);
        return true;
    }
    String activated = row.path;
    if (!row.pinned && model_.options.editingAllowed)
        activated = RenameRow(*hit, false); // the rows are rebuilt: name what was renamed
    FileActivated(activated, row.pinned);
    return true;
}

// Keys.

void FileExplorerView::SelectRowFromKey(unsigned index)
{
    // The index must be below the row count, which OnKeyDown ensures. The copy is needed because
    // scrolling to the selection can rebuild the rows.
    const Row row = rows_[index];
    ClearFileSelection();
    ClearFolderSelection();
    if (row.folder)
        AddFolderToSelection(row.path);
    else
        AddFileToSelection(row.path);
    EnsureSelectionVisible();
    if (row.folder)
        FolderSelected(row.path, row.pinned);
    else
        FileSelected(row.path, row.pinned);
    SelectionChanged();
    InvalidateAll();
    GetFrame()->SetFocusWindow(this);
}

bool FileExplorerView::OnKeyDown(int key, unsigned, int)
{
    namespace Key = VirtualKey;
    const size_t n = rows_.size();
    if (n == 0)
        return false;
    const std::optional<unsigned> c = GetCurrentRow();
    if (c && *c >= n)
        return true;
    if (c && rows_[*c].folder) {
        const bool expanded = rows_[*c].expanded;
        // Left closes an open folder and Right opens a closed one; the keypad's Enter does either
        // when allowed.
        const bool toggle = (key == Key::kLeft && expanded) || (key == Key::kRight && !expanded) ||
                            (key == Key::kKeypadEnter && allowEnterFunctionality_);
        if (toggle) {
            model_.ToggleExpanded(rows_[*c].path);
            Refresh();
        }
        // On a folder, Left and Right are used up even when nothing changes, so they move the
        // selection only from other rows.
        if (key == Key::kLeft || key == Key::kRight || toggle)
            return true;
    }
    if (allowEnterFunctionality_ && key == Key::kKeypadEnter && c && !rows_[*c].pinned &&
        model_.options.editingAllowed) {
        RenameRow(*c, false);
        return true;
    }
    const long long page = PageRows();
    long long step;
    switch (key) {
    case Key::kPageUp:
        step = -page;
        break;
    case Key::kPageDown:
        step = page;
        break;
    case Key::kEnd:
        // End and Home are written as steps too, so one clamp serves all keys. With 10 rows and
        // row 3 current, End steps 10 - 3 - 1 = 6, to row 9.
        step = c ? static_cast<long long>(n) - *c - 1 : 0;
        break;
    case Key::kHome:
        step = c ? -static_cast<long long>(*c) : 0;
        break;
    case Key::kLeft:
    case Key::kUp:
        step = -1;
        break;
    case Key::kRight:
    case Key::kDown:
        step = 1;
        break;
    default:
        return false;
    }
    // Without a current row, any movement key selects the first one. Otherwise the step stops at
    // the ends: row 8 of 10 plus a page of 5 gives 13, held to 9.
    const long long target = std::clamp<long long>(c ? *c + step : 0, 0, static_cast<long long>(n) - 1);
    // Already at the end: the key is used up, but no selection signals go out.
    if (c && target == *c)
        return true;
    SelectRowFromKey(static_cast<unsigned>(target));
    return true;
}

int32_t FileExplorerView::GetAccessibleRole() const
{
    return Native::Role::kList;
}

std::optional<String> FileExplorerView::GetAccessibleValue() const
{
    // The file chosen last, else the folder: a folder tree selects only folders.
    std::optional<String> selected = GetSelectedNode();
    if (!selected)
        selected = GetSelectedFolder();
    return selected ? Util::Path::GetBaseName(*selected) : String("No selection");
}

boost::signals2::connection FileExplorerView::ConnectAccessibleChange(const std::function<void()>& changed)
{
    // The signal's arguments and the accessibility callback stay apart, and the returned
    // connection lets the caller end the subscription.
    return SelectionChanged.connect([changed] { changed(); });
}

void FileExplorerView::WriteAutomationClass(TestAutomation::AutomationResponse& response)
{
    TestAutomation::SetClassName<FileExplorerView>(response);
    response.SetString(GetSelectedNode().value_or(String("")).CStr(), "selectedItem");
    response.SetString(GetRootFolder().CStr(), "rootDir");
}

bool FileExplorerView::EnsureAutomationItemVisible(const String& item, TestAutomation::AutomationResponse& response)
{
    const String path = GetRootFolder() + item;
    ClearFileSelection();
    ClearFolderSelection();
    AddFileToSelection(path);
    // The file may lie in closed folders, so they are opened and the rows rebuilt before the path
    // is looked up.
    GetModel().RevealFiles({path});
    Refresh();
    const auto row = FindRow(path);
    if (!row) {
        // An error is still a handled request: the response carries the message and the return
        // value stays true.
        response.SetError(String("The selection '%1' was not found").Arg(path).CStr());
        return true;
    }
    EnsureRowVisible(path);
    Refresh();
    // Scrolling may have done nothing, for example without a scroll bar, so the result is checked
    // before a position is reported.
    const unsigned first = GetFirstVisibleRow();
    if (*row < first || *row >= first + GetVisibleRowCount()) {
        response.SetError(String("Selection row for '%1' could not be made visible").Arg(path).CStr());
        return true;
    }
    const Point at = TestAutomation::ScreenPosition(*this);
    response.SetInt(at.x + Width() / 2, "x");
    // The middle of the row on screen: row 7 with row 5 first and rows of 20 lies 2 * 20 + 10 = 50
    // below the view's top.
    response.SetInt(at.y + rowHeight * static_cast<int>(*row - first) + rowHeight / 2, "y");
    return true;
}

} // namespace UI
