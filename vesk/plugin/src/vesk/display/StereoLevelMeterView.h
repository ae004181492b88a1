#pragma once

#include "vesk/display/MeterUI.h"
#include "vesk/meter/SimpleStereoLevelResult.h"

#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace UI {

class DIBits;

// The two levels of the global level meter as bars of discrete lights cut out of a lit image
// over an unlit one, filled from the bottom, with a peak-hold light and a clip light per
// channel. A bar rises at once and falls one light per update; a clip light stays until the
// view is clicked. UI thread only.
class StereoLevelMeterView : public Window, public MeterUI<MeterResults::SimpleStereoLevelResult> {
public:
    static constexpr unsigned kChannels = 2;
    // Just above full scale (20 log10 1.000001): levels above it light the over light.
    static constexpr float kTopDb = 8.68e-06f;
    static constexpr float kFloorDb = -400.0f;
    static constexpr uint32_t kHoldMs = 400;
    // The global panel's two images: the unlit lights and the lit ones.
    static constexpr const char* kBackgroundImage = "UI/png/Skin/LevelMeter/output_meter_empty.png";
    static constexpr const char* kLitImage = "UI/png/Skin/LevelMeter/output_meter_full.png";

    StereoLevelMeterView(Frame* frame, Window* parent, const String& name, Delegate* delegate,
                         std::shared_ptr<DIBits> background, std::shared_ptr<DIBits> lit);
    ~StereoLevelMeterView() override;

    void Draw(DrawContext& context) override;
    bool OnMouseDown(const MouseEvent&) override;
    void OnResults(const Batch& results, checked_value<unsigned> index) override;

    // Lights lit for a level: 0 .. N, N + 1 the over light.
    int LightIndexFor(float db) const;
    // 6.0206 log2 of a linear level; -400 below 2^-63 and for levels that are not numbers.
    static float LevelDb(float level);

    const std::vector<int>& GetLevelIndex() const { return levelIndex_; }
    const std::vector<int>& GetPeakIndex() const { return peakIndex_; }
    const std::vector<bool>& GetClip() const { return clip_; }
    const std::vector<float>& GetPeakDb() const { return peakDb_; }

private:
    // The light count and the bottom of the decibel range, from the design properties.
    struct Scale {
        int lights;
        float floorDb;
    };
    int IntProperty(const char* name, int fallback) const;
    Scale ReadScale() const;
    static int LightIndex(float db, int lights, float floorDb);

    std::shared_ptr<DIBits> background_;
    std::shared_ptr<DIBits> lit_;
    std::vector<int> levelIndex_;
    std::vector<int> peakIndex_;
    std::vector<bool> clip_;
    std::vector<float> peakDb_;
    std::vector<uint32_t> peakTick_;
    Scale scale_ {};
    std::vector<boost::signals2::scoped_connection> scaleConnections_;
};

} // namespace UI
