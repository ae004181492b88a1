#pragma once

#include "kvbase/util/Object.h"

#include <boost/signals2/signal.hpp>

#include <map>
#include <optional>
#include <vector>

namespace UI {

class Button;

// Joins buttons under numeric ids; an exclusive group keeps one of them selected. Radio buttons,
// on/off buttons and any other button may join. The buttons are not owned: a member leaves the
// group when its window is destroyed. UI thread only.
class ButtonGroup : public Object {
public:
    // With an owner, the owner deletes the group.
    ButtonGroup(Object* owner, const String& name, bool exclusive);
    ~ButtonGroup() override;

    boost::signals2::signal<void(unsigned)> Selected;
    boost::signals2::signal<void(unsigned)> RightClicked;

    virtual void OnButtonAdded(Button*, unsigned) {}

    // Without an id: 0 for an empty group, else the largest id + 1. An id already present adds
    // nothing.
    void Add(Button* button, std::optional<unsigned> id = std::nullopt);
    Button* Find(unsigned id) const;
    // Sets the button (selected, on or pressed) and, when exclusive, clears the others. No signal.
    void Select(Button* button);
    void SelectId(unsigned id) { Select(Find(id)); }
    void ActivateMember(unsigned id, bool notify);
    // Appends the members in id order.
    void GetButtons(std::vector<Button*>& buttons) const;
    const std::map<unsigned, Button*>& GetMembers() const { return members_; }
    bool IsExclusive() const { return exclusive_; }

protected:
    // Forgets every member; their windows stay.
    void Clear() { members_.clear(); }

private:
    std::map<unsigned, Button*> members_;
    bool exclusive_;
};

} // namespace UI
