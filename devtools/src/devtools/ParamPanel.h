#pragma once

#include "devtools/ParamSettingsExport.h"
#include "kvbase/util/text/String.h"
#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace DSP {
class DSPSetBase;
class ParamSetImpl;
} // namespace DSP

namespace Util {
class ConfigFile;
}

namespace UI {

namespace Native {
class FileDialogPresenter;
}

class ListBox;
class MultiText;
class ScrollView;
class SimpleComboBox;
class SimplePushButton;
class Text;

// A developer window listing every parameter of an element set, one row each plus one per
// element with extra bytes, where serialization, automation order and name, and preset category
// are reviewed and changed; changed cells are coloured and counted, and the rows export to a
// ".paramsettings" file. It edits only its own rows. UI thread only.
class ParamPanel : public Window {
public:
    static constexpr uint32_t kBackground = 0xFF9090FFu;
    static constexpr uint32_t kChanged = 0xFF40FF40u;
    static constexpr uint32_t kUnchangedButton = 0xFF888888u;
    static constexpr uint32_t kNoCategory = 0xFFB04000u;

    struct Row {
        Window* window = nullptr;
        SimplePushButton* serialization = nullptr;
        MultiText* elementId = nullptr;
        MultiText* paramId = nullptr;
        MultiText* type = nullptr;
        MultiText* order = nullptr;
        MultiText* name = nullptr;
        MultiText* noAutomation = nullptr;
        SimpleComboBox* category = nullptr;
        int32_t initialSerialization = 0;
        std::optional<unsigned> initialOrder;
        String initialName;
        std::optional<unsigned> initialCategory;
        bool extraBytes = false;
        int32_t difference = 0;
    };

    ParamPanel(Frame* frame, Window* parent, DSP::DSPSetBase* elements, DSP::ParamSetImpl* automatable,
               Util::ConfigFile* settings);
    ~ParamPanel() override;

    void Draw(DrawContext& context) override;

    void ResetAll();
    void ExportToFile();
    void OnSerializationClicked(size_t row, bool forward);
    void OnOrderClicked(size_t row);
    void OnNameClicked(size_t row);
    void OnCategoryChanged(size_t row) { UpdateRowDifference(row); }
    bool IsRowAutomatable(size_t row) const;
    void AddToAutomation(size_t row);
    void RemoveFromAutomation(size_t row);
    void MoveAutomationOrder(size_t row, unsigned order);
    void UpdateRowDifference(size_t row);
    void UpdateDifferenceCount();
    void RebuildAutomatableList();
    std::vector<ParamSettingsRow> GetSettingsRows() const;

    // Stand in for the inline edit (true when accepted, the text then replaced), the overwrite
    // question and the message box; tests put their own here.
    std::function<bool(size_t row, bool order, String& text)> editText;
    std::function<bool(const String& fileName)> confirmOverwrite;
    std::function<void(const String& text)> showMessage;
    void SetFilePresenter(Native::FileDialogPresenter* presenter) { presenter_ = presenter; }

    const std::vector<Row>& GetRows() const { return rows_; }
    unsigned GetAutomationCount() const { return automationCount_; }
    Text& GetDifferenceText() const { return *differenceText_; }
    ListBox& GetAutomatableList() const { return *list_; }

protected:
    void OnBoundsChanged() override;

private:
    void AddParamRow(const String& element, const String& id, const char* type, int32_t persistence,
                     std::optional<unsigned> order, const String& name, std::optional<unsigned> category);
    void AddExtraBytesRow(const String& element, std::optional<unsigned> category);
    Row NewRow(const String& windowName, const String& element, const char* type, std::optional<unsigned> category);
    std::optional<unsigned> CategoryIndex(const std::optional<String>& name) const;
    static std::optional<unsigned> OrderOf(const Row& row);
    static int32_t SerializationIndex(const Row& row);
    bool RunEdit(size_t row, bool order, String& text);
    void ApplyAutomationChange(size_t row, bool before);

    DSP::DSPSetBase* elements_;
    DSP::ParamSetImpl* automatable_;
    Util::ConfigFile* settings_;
    ScrollView* scroll_ = nullptr;
    ListBox* list_ = nullptr;
    SimplePushButton* reset_ = nullptr;
    SimplePushButton* export_ = nullptr;
    Text* differenceText_ = nullptr;
    unsigned noneCategory_ = 0;
    unsigned automationCount_ = 0;
    std::map<String, unsigned> categoryIndex_;
    std::vector<String> categories_;
    std::vector<Row> rows_;
    Native::FileDialogPresenter* presenter_ = nullptr;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
