/*
 * Answers test-automation queries about the direct children of a target window. The query handler
 * picks a command by exact text or prefix and passes the target to a helper, which finds the
 * children it knows by dynamic cast and writes what it reads into the reply. Nothing is kept
 * between calls. Item positions go out as screen centres, so a driver can click them.
 */
#include "vesk/views/VeskView.h"

#include "vesk/panels/VeskPresetControl.h"
#include "vesk/widgets/ListBoxes.h"

#include "ui/core/AutomationServer.h"
#include "ui/core/Frame.h"

namespace UI {

namespace {

using Side = DualListBox::Side;

// The item's centre on the screen, as a test driver clicks it.
void ReportCentre(const Window& item, TestAutomation::AutomationResponse& reply)
{
    // An item at (10, 20), sized 80 x 30, in a frame whose screen origin is (100, 200) reports x =
    // 10 + 100 + 40 = 150 and y = 20 + 200 + 15 = 235.
    const Point origin = item.GetFrame() != nullptr ? item.GetFrame()->GetScreenOrigin() : Point {};
    const Point at = item.GetAbsolutePosition();
    reply.SetInt(at.x + origin.x + item.Width() / 2, "x");
    reply.SetInt(at.y + origin.y + item.Height() / 2, "y");
}

void ReportItems(const DualListBox& list, TestAutomation::AutomationResponse& reply)
{
    reply.SetInt(int(list.GetItemCount(Side::Left)), "leftCount");
    reply.SetInt(int(list.GetItemCount(Side::Right)), "rightCount");
    reply.SetInt(list.GetCellHeight(Side::Left), "leftCellHeight");
    reply.SetInt(list.GetCellHeight(Side::Right), "rightCellHeight");
    for (const Side side : {Side::Left, Side::Right})
        for (size_t i = 0; i < list.GetItemCount(side); ++i) {
            const DualListItem* item = list.GetItem(side, i);
            if (item == nullptr)
                continue;
            // A selected left item gets the key "l-item*", an unselected right one "r-item". Keys
            // carry no index, so only call order ties an item's x and y to its caption.
            const String key = String("%1-item%2")
                                   .ArgCString(side == Side::Left ? "l" : "r")
                                   .ArgCString(item->IsSelected() ? "*" : "");
            reply.SetString(item->GetCaption().CStr(), key.CStr());
            ReportCentre(*item, reply);
        }
}

bool GetInfo(const Window& target, TestAutomation::AutomationResponse& reply)
{
    // Stays false, with nothing written to the reply, when no direct child is of either kind.
    bool reported = false;
    for (const Window* child : target.GetChildren()) {
        if (const auto* list = dynamic_cast<const DualListBox*>(child)) {
            ReportItems(*list, reply);
            reported = true;
        } else if (const auto* preset = dynamic_cast<const VeskPresetControl*>(child)) {
            reply.SetString(preset->GetDisplayText().CStr(), "caption");
            reported = true;
        }
    }
    return reported;
}

bool EnsureVisible(const String& command, const Window& target, TestAutomation::AutomationResponse& reply)
{
    const bool left = command.StartsWith(String("EnsureVisible:L:"));
    const Side side = left ? Side::Left : Side::Right;
    // "EnsureVisible:L:Bass" searches the left side for "Bass".
    const String label = command.Replace(String("EnsureVisible:%1:").ArgCString(left ? "L" : "R"), String());
    for (Window* child : target.GetChildren()) {
        auto* list = dynamic_cast<DualListBox*>(child);
        // A child of another type gives nullopt too, so it is skipped like a list lacking the
        // caption; the first list that has it ends the search.
        const std::optional<size_t> found = list != nullptr ? list->FindItemByCaption(side, label) : std::nullopt;
        if (!found)
            continue;
        // Scrolling comes before the centre is read, since it can move the item.
        list->EnsureVisible(side, found);
        if (const DualListItem* item = list->GetItem(side, *found))
            ReportCentre(*item, reply);
        return true;
    }
    // The error text tells this false from the one for an unknown command.
    reply.SetError("Item not found!");
    return false;
}

} // namespace

bool VeskView::HandleAutomationQuery(const String& command, Window* target, TestAutomation::AutomationResponse& reply)
{
    if (target == nullptr)
        return false;
    if (command == "GetInfo")
        return GetInfo(*target, reply);
    if (command.StartsWith(String("EnsureVisible:")))
        return EnsureVisible(command, *target, reply);
    return false;
}

} // namespace UI
