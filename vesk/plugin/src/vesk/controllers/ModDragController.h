#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/DragDrop.h"
#include "ui/core/Geometry.h"
#include "vesk/synth/modulation/ModSourceType.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace UI {

class Bitmap;
class Canvas;
class DIBits;
class Frame;
class Window;

// Carries a modulation source from the grip the user pressed to the target that takes it, in
// one of two gestures: press and move starts a system drag of the source's type and name; a
// click picks the source up, its icon then follows the pointer over the registered frames, and
// the next left release goes to the window under the pointer while the source can still be read.
// One per editor: the root view creates it, registers its frame, publishes it and, while
// IsDragging, forwards its mouse enter, leave, move and left release with its frame here.
// UI thread only.
class ModDragController {
public:
    enum class State { Idle, Armed, Carrying };

    static constexpr const char* kPublishedKey = "ModDragController";
    static constexpr const char* kSourceTypeFormat = "DragDataTypeModSource";
    static constexpr const char* kSourceNameFormat = "String";
    static constexpr const char* kIconName = "Mod drag icon";
    static constexpr const char* kDefaultImage = "UI/png/Skin/drag images/l1_dragimage.png";
    static constexpr uint32_t kDragMode = 1;

    ModDragController();
    ~ModDragController();
    ModDragController(const ModDragController&) = delete;
    ModDragController& operator=(const ModDragController&) = delete;

    // What the root view does with its controller: an earlier one published under kPublishedKey
    // goes, this one is published as a plain pointer (the root view keeps it alive).
    static void Publish(Canvas& canvas, ModDragController* controller);
    // The published controller, or null.
    static ModDragController* Find(Canvas* canvas);

    // The picture of a source name; none for a name outside the table.
    static std::optional<String> DragImagePath(const String& sourceName);
    // A system drag of one source: the image with its hot spot at the top-right pixel, the type
    // byte and the name as they are now.
    static Native::DragSource MakeDragSource(const String& sourceName, DSP::Vesk::ModSourceType type,
                                             std::shared_ptr<DIBits> image);

    // A frame the carried icon can show over; its icon is a hidden child of its root window, or
    // of the given window (a root view registering its frame before the frame takes it as root).
    void AddDropTarget(Frame* frame, Window* iconParent = nullptr);
    void RemoveDropTarget(Frame* frame);

    // The drag button's press: arms the gesture; the frame's root window takes the capture.
    void SetSource(Frame* frame, const String& sourceName, DSP::Vesk::ModSourceType type);
    bool IsDragging() const { return pendingType_.has_value(); }
    std::optional<String> GetSource() const { return pendingName_; }
    std::optional<DSP::Vesk::ModSourceType> GetSourceType() const { return pendingType_; }

    // Forwarded events; false for a null frame. The release point is in frame coordinates.
    bool HandleMouseEnter(Frame* frame);
    bool HandleMouseLeave(Frame* frame);
    bool HandleMouseMove(Frame* frame);
    bool HandleMouseUp(Frame* frame, const Point& point);

    State GetState() const { return state_; }
    const std::shared_ptr<DIBits>& GetDragImage() const { return dragImage_; }
    const std::vector<Frame*>& GetDropTargets() const { return frames_; }
    // Null for a frame that was never added.
    Bitmap* GetIcon(Frame* frame) const;

private:
    struct Icon {
        Bitmap* bitmap = nullptr;
        boost::signals2::scoped_connection gone;
    };

    Window* Receiver(Frame* frame) const;
    void UpdateDragImage(const String& sourceName);
    void PlaceIcon(Frame* frame);
    void Reset();
    void ClearSource();
    void Forget(Frame* frame);

    std::optional<String> pendingName_;
    std::optional<DSP::Vesk::ModSourceType> pendingType_;
    std::vector<Frame*> frames_;
    std::shared_ptr<DIBits> dragImage_;
    std::map<Frame*, Icon> icons_;
    State state_ = State::Idle;
};

} // namespace UI
