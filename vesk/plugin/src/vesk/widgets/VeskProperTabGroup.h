#pragma once

#include "kvbase/util/Object.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <optional>
#include <vector>

namespace UI {

class Frame;
class VeskProperTab;

// Ties a row of product tabs together so that exactly one is active: a click selects its tab,
// the looks and the stacking follow, and owners hear of the selection and of every click. Not a
// window; the tabs belong to their parents, and a tab destroyed first leaves its slot. UI thread
// only.
class VeskProperTabGroup : public Object {
public:
    VeskProperTabGroup(Frame* frame, Object* owner, const String& name, const std::vector<VeskProperTab*>& tabs);
    ~VeskProperTabGroup() override;

    boost::signals2::signal<void(unsigned)> selectionChanged;
    boost::signals2::signal<void(unsigned)> tabClicked;

    VeskProperTab* GetTab(unsigned index) const;
    VeskProperTab* GetSelectedTab() const;
    std::optional<unsigned> GetSelectedIndex() const { return selected_; }
    void SetSelectedIndex(unsigned index);
    void ShowTabs();
    void HideTabs();

private:
    void OnTabClicked(unsigned index);
    void UpdateTabs();

    std::vector<VeskProperTab*> tabs_;
    std::optional<unsigned> selected_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
