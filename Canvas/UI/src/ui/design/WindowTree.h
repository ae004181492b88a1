#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Controller {
class BoolParamConfigFile;
class BoolParamMemory;
} // namespace Controller

namespace UI {

class CheckBox;
class DesignAid;
class Legend;
class SimpleEdit;
class Text;
class TreeList;

// Every window of the designed frame as an indented tree, rows coloured by state, narrowed by a
// name search, a property name and value, its selection kept in step with the design's both
// ways. The root window of the design aid's "Window Tree Host Window". UI thread only.
class WindowTree : public Window {
public:
    static constexpr uint32_t kBackground = 0xfffffeffu;
    static constexpr uint32_t kHidden = 0xff777777u;
    static constexpr uint32_t kDisabled = 0xffbb0000u;
    static constexpr uint32_t kCreated = 0xff0000bbu;
    static constexpr uint32_t kHasLayout = 0xff00bb00u;

    WindowTree(Frame* frame, DesignAid* aid);
    ~WindowTree() override;

    void Rebuild();
    void SyncSelectionFromDesign();
    void OnListSelectionChanged(const std::vector<unsigned>& rows);
    void SelectNextRow();
    void SelectPreviousRow();
    void SetSelectedRowsExpanded(bool expanded);
    void OnWindowDestroyed(Window* window);
    void RedrawSelectedRows();

    TreeList& GetList() const { return *list_; }
    SimpleEdit& GetSearchEdit() const { return *searchEdit_; }
    // Zero for a window without a row.
    unsigned RowOf(Window* window) const;
    Window* WindowOf(unsigned row) const;
    // The colour a window's row takes; none keeps the list's default.
    static std::optional<uint32_t> RowColour(const Window& window);
    void SetLineage(bool on);

protected:
    void OnBoundsChanged() override;

private:
    void OnLineageToggled(bool on);
    void OnValueFilterChanged();

    DesignAid* aid_;
    TreeList* list_ = nullptr;
    Legend* legend_ = nullptr;
    Text* searchLabel_ = nullptr;
    SimpleEdit* searchEdit_ = nullptr;
    Text* propertyLabel_ = nullptr;
    SimpleEdit* propertyEdit_ = nullptr;
    std::unique_ptr<Controller::BoolParamConfigFile> lineage_;
    CheckBox* lineageBox_ = nullptr;
    String propertyName_;
    std::unique_ptr<Controller::BoolParamMemory> valueFilter_;
    CheckBox* valueBox_ = nullptr;
    SimpleEdit* valueEdit_ = nullptr;
    std::map<unsigned, Window*> rowsToWindows_;
    std::map<Window*, unsigned> windowsToRows_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
