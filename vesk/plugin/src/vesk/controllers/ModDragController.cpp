/*
 * Carries a modulation source to a target in one of two ways, chosen by what follows the press.
 * SetSource arms the controller; a move while Armed starts a native drag, while a release without
 * a move switches to Carrying, where an icon follows the pointer until the next release drops the
 * source. Each registered frame has an icon of its own, hidden outside that phase. The pending
 * name and type last from SetSource to ClearSource, and Reset returns to Idle without touching
 * them.
 */
#include "vesk/controllers/ModDragController.h"

#include "ui/controls/Bitmap.h"
#include "ui/controls/ImageResource.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/Window.h"

#include <algorithm>
#include <any>

namespace UI {

namespace {

struct ImageEntry {
    const char* source;
    const char* image;
};

// Image files count from 1 where LFO and envelope names count from 0, so "LFO0" maps to l1; macro
// numbers agree. DragImagePath answers nullopt for a name not listed here.
constexpr ImageEntry kImages[] = {
    {"LFO0", "UI/png/Skin/drag images/l1_dragimage.png"},
    {"LFO1", "UI/png/Skin/drag images/l2_dragimage.png"},
    {"LFO2", "UI/png/Skin/drag images/l3_dragimage.png"},
    {"LFO3", "UI/png/Skin/drag images/l4_dragimage.png"},
    {"LFO4", "UI/png/Skin/drag images/l5_dragimage.png"},
    {"ENV0", "UI/png/Skin/drag images/e1_dragimage.png"},
    {"ENV1", "UI/png/Skin/drag images/e2_dragimage.png"},
    {"ENV2", "UI/png/Skin/drag images/e3_dragimage.png"},
    {"ENV3", "UI/png/Skin/drag images/e4_dragimage.png"},
    {"ENV4", "UI/png/Skin/drag images/e5_dragimage.png"},
    {"Velocity", "UI/png/Skin/drag images/vl_dragimage.png"},
    {"KeyTracking", "UI/png/Skin/drag images/kt_dragimage.png"},
    {"ModWheel", "UI/png/Skin/drag images/mw_dragimage.png"},
    {"Aftertouch", "UI/png/Skin/drag images/at_dragimage.png"},
    {"Macro1", "UI/png/Skin/drag images/m1_dragimage.png"},
    {"Macro2", "UI/png/Skin/drag images/m2_dragimage.png"},
    {"Macro3", "UI/png/Skin/drag images/m3_dragimage.png"},
    {"Macro4", "UI/png/Skin/drag images/m4_dragimage.png"},
    {"Macro5", "UI/png/Skin/drag images/m5_dragimage.png"},
    {"Macro6", "UI/png/Skin/drag images/m6_dragimage.png"},
    {"Macro7", "UI/png/Skin/drag images/m7_dragimage.png"},
    {"Macro8", "UI/png/Skin/drag images/m8_dragimage.png"},
};

} // namespace

ModDragController::ModDragController() : dragImage_(GetImageResource(kDefaultImage))
{
}

ModDragController::~ModDragController() = default;

void ModDragController::Publish(Canvas& canvas, ModDragController* controller)
{
    canvas.RemoveValueForKey(kPublishedKey);
    canvas.SetValueForKey(kPublishedKey, std::any(controller));
}

ModDragController* ModDragController::Find(Canvas* canvas)
{
    return canvas != nullptr ? canvas->ValueForKeyPathAs<ModDragController>(kPublishedKey) : nullptr;
}

std::optional<String> ModDragController::DragImagePath(const String& sourceName)
{
    for (const ImageEntry& entry : kImages)
        if (sourceName == entry.source)
            return String(entry.image);
    return std::nullopt;
}

Native::DragSource ModDragController::MakeDragSource(const String& sourceName, DSP::Vesk::ModSourceType type,
                                                     std::shared_ptr<DIBits> image)
{
    Native::DragSource source;
    // Read before the move below empties image. The offset is the last column of the image's top
    // row: a width of 40 gives (39, 0).
    const int width = image ? image->Width() : 0;
    source.SetImage(std::move(image));
    source.SetImageOffset(width - 1, 0);
    source.SetMode(kDragMode);
    const auto byte = static_cast<uint8_t>(type);
    // The providers hold copies, because they can be asked after this method has returned.
    source.SetBinaryProvider(kSourceTypeFormat, [byte](std::vector<uint8_t>& bytes) { bytes.assign(1, byte); });
    source.SetTextProvider(kSourceNameFormat, [sourceName] { return sourceName; });
    return source;
}

Bitmap* ModDragController::GetIcon(Frame* frame) const
{
    const auto it = icons_.find(frame);
    return it != icons_.end() ? it->second.bitmap : nullptr;
}

void ModDragController::AddDropTarget(Frame* frame, Window* iconParent)
{
    if (frame == nullptr)
        return;
    frames_.push_back(frame);
    Window* parent = iconParent != nullptr ? iconParent : frame->GetRootWindow();
    auto* icon = new Bitmap(frame, parent, kIconName, dragImage_, {0, 0}, Window::kLayoutNameOnly);
    Icon& entry = icons_[frame];
    entry.bitmap = icon;
    // The icon belongs to the frame's window tree: when that goes, so does the frame here.
    entry.gone = icon->destroying.connect([this, frame, icon] {
        // The comparison leaves the frame registered if its entry has since been given another
        // icon.
        const auto it = icons_.find(frame);
        if (it != icons_.end() && it->second.bitmap == icon)
            Forget(frame);
    });
    icon->Hide();
}

void ModDragController::RemoveDropTarget(Frame* frame)
{
    const auto it = std::find(frames_.begin(), frames_.end(), frame);
    if (it == frames_.end())
        return;
    frames_.erase(it);
    const auto icon = icons_.find(frame);
    if (icon == icons_.end())
        return;
    Bitmap* bitmap = icon->second.bitmap;
    // Erased before the delete, so the icon's destroying handler can find no entry and does not
    // lead to Forget.
    icons_.erase(icon);
    // Taken out of the frame's tree, the icon has no owner left.
    delete bitmap;
}

void ModDragController::Forget(Frame* frame)
{
    icons_.erase(frame);
    std::erase(frames_, frame);
}

void ModDragController::SetSource(Frame* frame, const String& sourceName, DSP::Vesk::ModSourceType type)
{
    pendingName_ = sourceName;
    pendingType_ = type;
    state_ = State::Armed;
    // The capture sends the moves and the release that follow the press to the window that
    // forwards them here.
    if (frame != nullptr)
        frame->SetCaptureWindow(Receiver(frame));
}

Window* ModDragController::Receiver(Frame* frame) const
{
    // The window the icon lives in forwards the gesture's events: the frame's root, or the root
    // view inside it (the standalone program's editor view holds the root view as a child).
    const Bitmap* icon = GetIcon(frame);
    return icon != nullptr && icon->GetParent() != nullptr ? icon->GetParent() : frame->GetRootWindow();
}

void ModDragController::UpdateDragImage(const String& sourceName)
{
    const std::optional<String> path = DragImagePath(sourceName);
    // An unknown source keeps the image already in use.
    if (!path)
        return;
    dragImage_ = GetImageResource(*path);
    for (auto& [frame, icon] : icons_)
        if (icon.bitmap != nullptr)
            icon.bitmap->SetImage(dragImage_);
}

void ModDragController::PlaceIcon(Frame* frame)
{
    Bitmap* icon = GetIcon(frame);
    if (icon == nullptr)
        return;
    const Point c = frame->GetMousePosition();
    const int w = icon->Width(), h = icon->Height();
    // Centres the icon above the pointer: 40 x 30 with the pointer at (100, 80) gives left 80 and
    // top 50, so its last row is 79, just over the pointer.
    icon->SetAbsoluteBounds(c.x - w / 2, c.y - h, w, h);
}

// Covers the registered frames together, since the gesture may have crossed from one to another.
// The pending source stays, because HandleMouseUp still has to offer it to the target after this.
void ModDragController::Reset()
{
    state_ = State::Idle;
    for (Frame* frame : frames_) {
        if (Window* root = Receiver(frame))
            root->SetTracksHover(false);
        frame->ReleaseCapture();
        if (Bitmap* icon = GetIcon(frame))
            icon->Hide();
    }
}

void ModDragController::ClearSource()
{
    pendingName_.reset();
    pendingType_.reset();
}

// Shows the icon in this frame and moves the capture here as the pointer crosses over. The state
// is not checked; hover tracking is switched on only from the start of Carrying until Reset.
bool ModDragController::HandleMouseEnter(Frame* frame)
{
    if (frame == nullptr)
        return false;
    if (Bitmap* icon = GetIcon(frame)) {
        icon->Show();
        icon->BringToFront(nullptr);
    }
    frame->SetCaptureWindow(Receiver(frame));
    return true;
}

bool ModDragController::HandleMouseLeave(Frame* frame)
{
    if (frame == nullptr)
        return false;
    if (Bitmap* icon = GetIcon(frame))
        icon->Hide();
    frame->ReleaseCapture();
    return true;
}

bool ModDragController::HandleMouseMove(Frame* frame)
{
    if (frame == nullptr)
        return false;
    switch (state_) {
    case State::Armed: {
        if (pendingName_)
            UpdateDragImage(*pendingName_);
        if (!pendingName_ || !pendingType_) {
            Reset();
            ClearSource();
            break;
        }
        // Built after UpdateDragImage, so that it takes this source's picture, and before
        // ClearSource, which empties the name and type.
        const Native::DragSource source = MakeDragSource(*pendingName_, *pendingType_, dragImage_);
        Reset();
        ClearSource();
        // A modal loop until the user drops or cancels; the controller is Idle meanwhile.
        if (Native::HostWindow* host = frame->GetHostWindow())
            host->StartDrag(source);
        break;
    }
    case State::Carrying:
        if (Native::HostWindow* host = frame->GetHostWindow(); host != nullptr && host->IsMouseOver())
            PlaceIcon(frame);
        break;
    case State::Idle:
        break;
    }
    return true;
}

bool ModDragController::HandleMouseUp(Frame* frame, const Point& point)
{
    if (frame == nullptr)
        return false;
    switch (state_) {
    case State::Armed:
        if (!pendingName_ || !pendingType_) {
            Reset();
            ClearSource();
            break;
        }
        // The release came without a move, so the source now stays with the pointer until the next
        // release. Hover tracking goes on in all registered frames so that enter and leave can
        // pass the icon between them.
        state_ = State::Carrying;
        for (Frame* target : frames_)
            if (Window* root = Receiver(target))
                root->SetTracksHover(true);
        UpdateDragImage(*pendingName_);
        // Comes after UpdateDragImage, since the position is worked out from the icon's width and
        // height.
        PlaceIcon(frame);
        if (Bitmap* icon = GetIcon(frame)) {
            icon->Show();
            icon->BringToFront(nullptr);
        }
        break;
    case State::Carrying: {
        // Releases the capture and hides the icon before the release is sent on, so neither stands
        // between it and the window under the pointer. The state is Idle by then, so a nested call
        // of this method does nothing.
        Reset();
        // The target under the pointer reads the source from here while it handles the release.
        const Point offset = frame->GetDeviceOffset();
        // With an offset of (5, 0) a release at (10, 20) is sent on as (15, 20).
        frame->DispatchMouseEvent(MouseEvent(MouseEventKind::LeftUp, {point.x + offset.x, point.y + offset.y}));
        ClearSource();
        break;
    }
    case State::Idle:
        break;
    }
    return true;
}

} // namespace UI
