/*
 * Turns a press on one modulation source's caption into a drag run by the canvas's
 * ModDragController. A layout sets the two properties, their change handlers copy them into
 * sourceName_ and sourceType_, and a left press hands both to the controller. Press, enter and
 * leave do nothing when there is no controller or a drag is already running.
 */
#include "vesk/widgets/VeskModDragButton.h"

#include "ui/core/Canvas.h"
#include "ui/core/Cursor.h"
#include "ui/core/PropertyTypes.h"
#include "vesk/controllers/ModDragController.h"

namespace UI {

using DSP::Vesk::ModSourceType;

VeskModDragButton::VeskModDragButton(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    // The fields follow change notifications only: until a layout sets them they stay empty.
    AddProperty<String>(kSourceNameProperty, PropertyType::kString, String("None"));
    ConnectChanged(kSourceNameProperty, [this] { OnModSourceNameChanged(); });
    Util::PropertySerializer& serializer = GetSerializer();
    // Registered once per serializer, and before AddProperty uses the type name below.
    if (!serializer.HasReader(kTypeName))
        serializer.RegisterEnumType<ModSourceType>(kTypeName, DSP::Vesk::kModSourceTypeNames,
                                                   DSP::Vesk::kModSourceTypeCount);
    AddProperty<ModSourceType>(kTypeProperty, kTypeName, ModSourceType::None);
    ConnectChanged(kTypeProperty, [this] { OnModTypeChanged(); });
    SetTracksHover(true);
    SetAcceptedDragTypes({"String", "DragDataTypeModSource"});
}

VeskModDragButton::~VeskModDragButton()
{
    rightClicked.disconnect_all_slots();
}

void VeskModDragButton::OnModSourceNameChanged()
{
    sourceName_ = GetProperty<String>(kSourceNameProperty).ValueOr(String());
}

void VeskModDragButton::OnModTypeChanged()
{
    sourceType_ = GetProperty<ModSourceType>(kTypeProperty).ValueOr(ModSourceType::None);
}

ModDragController* VeskModDragButton::GetModDragController() const
{
    return ModDragController::Find(GetCanvas());
}

// Returns true only when the source was handed over; otherwise the press is reported as unhandled.
bool VeskModDragButton::OnMouseDown(const MouseEvent&)
{
    ModDragController* controller = GetModDragController();
    if (controller == nullptr || controller->IsDragging())
        return false;
    controller->SetSource(GetFrame(), sourceName_, sourceType_);
    return true;
}

// The press is still reported as unhandled after the signal has gone out.
bool VeskModDragButton::OnRightMouseDown(const MouseEvent&)
{
    rightClicked();
    return false;
}

void VeskModDragButton::OnMouseEnter()
{
    ModDragController* controller = GetModDragController();
    if (controller == nullptr || controller->IsDragging())
        return;
    SetCursorWithOverride(Cursor::FromKind(static_cast<unsigned>(CursorKind::Grab)), false);
}

void VeskModDragButton::OnMouseLeave()
{
    // A drag that starts here soon carries the pointer off the button; resetting the cursor then
    // would change it in mid-gesture.
    ModDragController* controller = GetModDragController();
    if (controller == nullptr || controller->IsDragging())
        return;
    SetCursorWithOverride(Cursor::FromKind(static_cast<unsigned>(CursorKind::Arrow)), false);
    InvalidateAll();
}

} // namespace UI
