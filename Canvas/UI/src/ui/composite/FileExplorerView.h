#pragma once

#include "kvbase/util/CheckedValue.h"
#include "ui/composite/FileExplorer.h"
#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace UI {

class DIBits;
class ScrollBar;

// The toolkit's file browser: a single column showing the folder tree of one root folder and the
// files of its expanded folders, with indentation, expand arrows, optional icons, a vertical
// scroll bar, a file and a folder selection, keyboard navigation and signals. With the model's
// editing option it renames, creates folders and moves items by dragging; every change of the
// disk waits for the user's answer before replacing anything. UI thread only.
class FileExplorerView : public Window {
public:
    void WriteAutomationClass(TestAutomation::AutomationResponse& response) override;
    bool EnsureAutomationItemVisible(const String& item, TestAutomation::AutomationResponse& response) override;
    // To accessibility clients the view is one list control: a leaf whose value is the chosen
    // entry's name, announced again whenever the selection changes.
    bool RefusesFocus() const override { return false; }
    int32_t GetAccessibleRole() const override;
    std::optional<String> GetAccessibleValue() const override;
    boost::signals2::connection ConnectAccessibleChange(const std::function<void()>& changed) override;
    using Row = FileExplorerRow;

    // The fonts the "Text Font" property names, by canvas font index.
    enum class TextFont : unsigned {
        kNormal = 0,
        kSmall,
        kSmaller,
        kTiny,
        kLarge,
        kLarger,
        kEvenLarger,
        kHuge,
        kSuperHuge,
        kNormalItalic,
        kNormalBold,
        kLargerBold,
        kNormalUnderline,
        kNarrow,
        kUnicode,
        kUnicodeItalic,
        kMonospace
    };
    static constexpr unsigned kTextFontCount = 17;
    static const char* const kTextFontNames[kTextFontCount];
    static constexpr const char* kTextFontTypeName = "Text Font";

    static constexpr uint32_t kDefaultTextColor = 0xFFFFFFFFu;
    static constexpr uint32_t kDefaultSelectedTextColor = 0xFFFFFFFFu;
    static constexpr uint32_t kDefaultSelectedFillColor = 0xFF00FF00u;
    static constexpr uint32_t kDefaultHighlightFillColor = 0xFF008800u;
    static constexpr uint32_t kDefaultOutlineColor = 0xFF00FF00u;
    static constexpr unsigned kDefaultSelectedFillAlpha = 130;
    static constexpr int kDefaultRowHeight = 19;

    // The images, in order: closed arrow, closed arrow selected, open arrow, open arrow selected,
    // folder icon, folder icon selected.
    using Images = std::vector<std::shared_ptr<DIBits>>;

    FileExplorerView(Frame* frame, Window* parent, const String& name, int number, const String& nameText, int ignored,
                     Images images, bool scrollBarInParent);
    ~FileExplorerView() override;

    boost::signals2::signal<void(const String&, bool pinned)> FileSelected;
    boost::signals2::signal<void(const String&, bool pinned)> FolderSelected;
    boost::signals2::signal<void()> SelectionChanged;
    boost::signals2::signal<void(const String& oldPath, const String& newPath)> FileMoved;
    boost::signals2::signal<void(const String& oldPath, const String& newPath)> FolderRenamed;
    boost::signals2::signal<void(const String&, bool pinned)> FileActivated;
    boost::signals2::signal<void(const String&, bool pinned)> FolderActivated;

    // Added virtual operations.
    virtual String GetRootFolder() const { return model_.GetRootFolder(); }
    virtual void SortFiles(std::vector<FileExplorerNode::FileEntry>& files);
    virtual void NewFolder();
    virtual void OnScrolled() {}
    virtual void OnFolderExpansionChanged(const String&, bool) {}

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnDoubleClick(const MouseEvent&) override;
    bool OnRightMouseDown(const MouseEvent&) override { return true; }
    bool OnMouseMove(const MouseEvent&) override;
    bool OnMouseWheel(const MouseEvent&) override;
    bool OnKeyDown(int key, unsigned modifiers, int repeat) override;

    FileExplorer& GetModel() { return model_; }
    const FileExplorer& GetModel() const { return model_; }
    void SetRootFolder(const String& path);
    // Rows again from the tree as read.
    void Refresh() override;
    // The tree read again, the expanded paths applied.
    void Rescan();

    // Selections.
    std::optional<String> GetSelectedNode() const;
    std::optional<String> GetSelectedFolder() const;
    bool IsFileSelected(const String& path) const;
    bool IsFolderSelected(const String& path) const;
    void AddFileToSelection(const String& path);
    void AddFolderToSelection(const String& path);
    void ClearFileSelection() { selectedFiles_.clear(); }
    void ClearFolderSelection() { selectedFolders_.clear(); }
    void ExtendFileSelection();
    const std::vector<String>& GetSelectedFiles() const { return selectedFiles_; }
    const std::vector<String>& GetSelectedFolders() const { return selectedFolders_; }

    // Rows.
    const std::vector<Row>& GetRows() const { return rows_; }
    std::optional<unsigned> FindRow(const String& path) const;
    unsigned GetFirstVisibleRow() const { return firstVisibleRow_; }
    unsigned GetVisibleRowCount() const;
    std::optional<unsigned> GetCurrentRow() const;
    void EnsureRowVisible(const String& path);
    void EnsureSelectionVisible();
    // View coordinates; a row out of range gives 999 for every side.
    Rect GetArrowRect(unsigned row) const;
    std::optional<unsigned> HitTestArrow(const Point& point) const;
    std::optional<unsigned> HitTestRow(const Point& point) const;
    void AddExpandedPath(const String& path) { expandedPaths_.push_back(path); }
    void RemoveExpandedPath(const String& path);
    const std::vector<String>& GetExpandedPaths() const { return expandedPaths_; }
    std::vector<String>& GetExpandedPaths() { return expandedPaths_; }

    // Configuration.
    void SetBorderWidth(unsigned rings);
    void SetShowFolderIcons(bool show);
    void SetHideEmptyFolderArrows(bool hide);
    void SetColors(checked_value<unsigned> text, checked_value<unsigned> selectedText,
                   checked_value<unsigned> highlightFill, checked_value<unsigned> selectedFill,
                   checked_value<unsigned> outline);
    void SetFileIcons(std::shared_ptr<DIBits> selectedIcon, std::shared_ptr<DIBits> icon);
    void SetFonts(TextFont fileRow, TextFont folderRow, TextFont highlightedRow);
    void SetHighlightedPath(std::optional<String> path) { highlightedPath_ = std::move(path); }
    void SetMarkedPath(std::optional<String> path) { markedPath_ = std::move(path); }
    const std::optional<String>& GetMarkedPath() const { return markedPath_; }
    ScrollBar* GetScrollBar() const { return scrollBar_; }
    void UpdateScrollBar();

    // Editing: a unique new folder, inline rename and moving the selection.
    String GetNewFolderTarget() const;
    String RenameRow(unsigned row, bool checkOverwrite);
    String RenamePath(const String& path, bool checkOverwrite);
    void MoveSelectionTo(const String& destination);
    void UpdateDropTarget(const Point& point);
    bool IsSelectedFilePinned() const;
    // A name that keeps an item in its folder: not empty, not "." or "..", no separator ("/" or
    // "\\") and no NUL.
    static bool IsPlainName(const String& name);
    // A name as the text drawing takes it: bytes that form no UTF-8 sequence show as U+FFFD.
    static String DisplayableName(const String& name);
    bool IsDragging() const { return dragging_; }
    std::optional<unsigned> GetDropRow() const { return dropRow_; }

    // Set directly by owners.
    bool allowFolderMoves = true;
    bool multiSelect = true; // with Ctrl or Shift
    bool activateFoldersOnSingleClick = false;
    int rowHeight = kDefaultRowHeight;
    int textYOffset = 0;

    // Texts of the prompts, exactly.
    static constexpr const char* kReplaceFileCaption = "Replace file?";
    static constexpr const char* kReplaceFileText = "File %1 already exists. Replace?";
    static constexpr const char* kReplaceFolderCaption = "Replace folder?";
    static constexpr const char* kReplaceFolderText = "Folder %1 already exists. Replace?";
    static constexpr const char* kOverwriteCaption = "Overwrite?";
    static constexpr const char* kOverwriteText = "Do you want to overwrite %1 ?";

private:
    void OnScrollBarMoved(int position);
    void OnPropertyChanged(bool redraw);
    int ListWidth() const;
    unsigned SlotCount() const;
    unsigned PageRows() const;
    uint8_t FillAlpha() const;
    bool OwnsVisibleBar() const;
    void SelectRowFromKey(unsigned row);
    bool AskYesNo(const char* caption, const char* text, const String& path) const;
    bool AskOkCancel(const char* caption, const char* text, const String& path) const;

    FileExplorer model_;
    std::optional<String> highlightedPath_;
    std::optional<String> markedPath_;
    bool allowEnterFunctionality_ = false;
    std::vector<String> selectedFiles_;
    std::vector<String> selectedFolders_;
    std::vector<Row> rows_;
    int number_;
    String nameText_;
    bool scrollBarInParent_;
    bool dragging_ = false;
    std::optional<unsigned> pressRow_;
    std::optional<unsigned> dropRow_;
    TextFont fileFont_ = TextFont::kNormal;
    TextFont folderFont_ = TextFont::kNormal;
    TextFont highlightFont_ = TextFont::kNormal;
    checked_value<unsigned> textColor_;
    checked_value<unsigned> selectedTextColor_;
    checked_value<unsigned> selectedFillColor_;
    checked_value<unsigned> highlightFillColor_;
    checked_value<unsigned> outlineColor_;
    unsigned selectedFillAlpha_ = kDefaultSelectedFillAlpha;
    ScrollBar* scrollBar_ = nullptr;
    unsigned firstVisibleRow_ = 0;
    unsigned borderRings_ = 1;
    int textXOffset_ = 0;
    Point builtInIconOffset_ {5, 4};
    Images images_;
    std::optional<std::pair<std::shared_ptr<DIBits>, std::shared_ptr<DIBits>>> fileIcons_; // other, selected
    bool showFolderIcons_ = true;
    bool hideEmptyFolderArrows_ = false;
    int iconWidth_ = 11;
    int iconHeight_ = 11;
    std::vector<String> expandedPaths_;
    // Scratch of SortFiles, kept between calls.
    struct SortKey {
        size_t offset;
        size_t length;
        size_t index;
    };
    std::string sortBlock_;
    std::vector<SortKey> sortKeys_;
    boost::signals2::scoped_connection barMoved_;
    boost::signals2::scoped_connection barGone_;
};

} // namespace UI
