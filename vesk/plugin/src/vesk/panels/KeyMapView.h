#pragma once

#include "ui/core/Window.h"

#include "kvbase/util/CheckedValue.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace UI {

class Text;
class VeskController;
class VeskMIDIScrubText;
class VeskProperOnOffButton;

// One pool's row of the key map.
struct KeyMapEntry {
    unsigned lowKey = 0;
    unsigned highKey = 0;
    Text* label = nullptr;
    VeskProperOnOffButton* mute = nullptr;
    VeskProperOnOffButton* solo = nullptr;
    VeskMIDIScrubText* start = nullptr;
    VeskMIDIScrubText* end = nullptr;
};

// Which MIDI keys play each of the four pools: a row per pool with solo and mute, the sample's
// name, the lowest and highest key as note scrub texts, and a bar over the 128 notes dragged by
// either end or by its middle. Ranges are read and written through the pools' own synth
// controllers. UI thread only.
class KeyMapView : public Window {
public:
    static constexpr int kKeyLeft = 259;
    static constexpr int kPixelsPerNote = 5;
    static constexpr int kKeyRight = kKeyLeft + kPixelsPerNote * 128;
    static constexpr int kGrab = 4;
    enum DragMode { kNone = 0, kLowEnd = 1, kHighEnd = 2, kWholeBar = 3 };

    KeyMapView(Frame* frame, Window* parent, const String& name, VeskController* controller);
    ~KeyMapView() override;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;
    void OnTimer(int id) override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;

    void Refresh() override;
    Rect RowRect(unsigned row) const;
    Rect RangeRect(unsigned row) const;
    void SetRange(unsigned row, int low, int high);
    void OnMuteSoloToggled();

    const std::map<unsigned, Window*>& GetTabOrder() const { return tabOrder_; }
    const std::vector<KeyMapEntry>& GetRows() const { return rows_; }
    checked_value<unsigned> GetHighlightedRow() const
    {
        return highlight_ ? checked_value<unsigned>(highlightedRow_) : checked_value<unsigned>();
    }
    int GetDragMode() const { return dragMode_; }

private:
    void EndDrag();

    VeskController* controller_;
    std::map<unsigned, Window*> tabOrder_;
    std::vector<KeyMapEntry> rows_;
    unsigned highlightedRow_ = 0;
    bool highlight_ = false;
    int dragMode_ = kNone;
    checked_value<unsigned> dragRow_;
    std::optional<Point> pressPoint_;
    int startLow_ = 1, startHigh_ = 0;
    bool pressed_ = false;
    bool moved_ = false;
    uint32_t timer_ = 0;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
