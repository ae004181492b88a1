#pragma once

#include "ui/composite/FileExplorerView.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <optional>

namespace UI {

class Bitmap;

// The browsers' folder tree and file list in the product's look: accent-coloured selection,
// disclosure triangles, file icons and elided names. A click anywhere on a folder's row opens or
// closes it, the selection stays one path, and with dragging on a pressed file row travels
// inside the canvas: the path goes out as a signal with the drop point, not through the
// platform's drag and drop. Rows are 15 pixels. UI thread only.
class VeskFileExplorerView : public FileExplorerView {
public:
    static constexpr const char* kDragBitmapName = "Drag Bitmap";
    static constexpr const char* kDragImage = "UI/png/Skin/Misc/DragIcon_AudioFile.png";
    static constexpr uint8_t kDragImageAlpha = 128;
    static constexpr int kRowHeight = 15;
    // A press moves farther than this, in pixels, before it drags.
    static constexpr float kDragDistance = 3.0f;
    static constexpr unsigned kDragFont = 10;

    // The view's own scroll bar; the images as the toolkit view takes them.
    VeskFileExplorerView(Frame* frame, Window* parent, const String& name, int number, const String& nameText,
                         int ignored, Images images);
    ~VeskFileExplorerView() override;

    // Points in frame coordinates.
    boost::signals2::signal<void(const Point&)> dragMoved;
    boost::signals2::signal<void(const Point&, const String&)> dropped;
    // The most recently selected path, on a double click or the keypad Enter key.
    boost::signals2::signal<void(const String&)> activated;

    void SetDragEnabled(bool enabled) { dragEnabled_ = enabled; }
    bool IsDragEnabled() const { return dragEnabled_; }
    // Drawn on file rows only when both are set.
    void SetFileIcons(std::shared_ptr<DIBits> selectedIcon, std::shared_ptr<DIBits> unselectedIcon);
    // 0 idle, 1 pressed, 2 dragging.
    int GetDragState() const { return dragState_; }
    Bitmap* GetDragBitmap() const { return dragImage_; }

    void Draw(DrawContext& context) override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnDoubleClick(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    bool OnKeyDown(int key, unsigned modifiers, int repeat) override;

private:
    void KeepSingleSelection(const String& clicked);
    // Alt held: the folder and every folder under it.
    void ToggleRowFolder(unsigned row, unsigned modifiers);
    // Dragging is offered by the listing option the file lists set: no sub-folders.
    bool ArmsDrags() const { return GetModel().options.noSubFolders; }
    Point ToFrame(const Point& point) const;

    std::optional<unsigned> pressedRow_;
    std::shared_ptr<DIBits> closedImage_;
    std::shared_ptr<DIBits> closedHighlightedImage_;
    std::shared_ptr<DIBits> openImage_;
    std::shared_ptr<DIBits> openHighlightedImage_;
    std::shared_ptr<DIBits> folderImage_;
    std::shared_ptr<DIBits> folderHighlightedImage_;
    std::shared_ptr<DIBits> fileUnselectedIcon_;
    std::shared_ptr<DIBits> fileSelectedIcon_;
    Point pressPoint_;
    int dragState_ = 0;
    bool dragEnabled_ = false;
    Bitmap* dragImage_ = nullptr;
    boost::signals2::scoped_connection dragImageGone_;
    boost::signals2::scoped_connection clicked_;
};

} // namespace UI
