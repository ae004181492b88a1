/*
 * Turns batches of stereo levels into light counts and paints them by copying parts of the lit
 * image over the unlit one. OnResults converts the last result of a batch to decibels and then to
 * light indices, and asks for a repaint when a shown value changes; Draw only reads the stored
 * indices. OnResults takes its scale from the cached scale_, while Draw looks its sizes up on
 * every paint. A mouse press clears the clip lights and restarts the peak hold.
 */
#include "vesk/display/StereoLevelMeterView.h"

#include "vesk/meter/MeterDb.h"

#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/PropertyTypes.h"

#include "kvbase/util/ValueRange.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace UI {

namespace {

constexpr const char* kLevels = "Level Meter Number of Levels";
constexpr const char* kLightHeight = "Level Meter Light Height";
constexpr const char* kChannelWidth = "Level Meter Channel Width";
constexpr const char* kChannelSpacing = "Level Meter Channel Spacing";
constexpr const char* kDbRange = "Level Meter dB Range";

} // namespace

StereoLevelMeterView::StereoLevelMeterView(Frame* frame, Window* parent, const String& name, Delegate* delegate,
                                           std::shared_ptr<DIBits> background, std::shared_ptr<DIBits> lit)
    : Window(frame, parent, name), MeterUI(static_cast<MeterPropertyOwner*>(nullptr), delegate),
      background_(std::move(background)), lit_(std::move(lit)), levelIndex_(kChannels, 0), peakIndex_(kChannels, 0),
      clip_(kChannels, false), peakDb_(kChannels, 0.0f), peakTick_(kChannels, 0)
{
    // The properties are added before ReadScale and the change connections below look them up by
    // name.
    AddProperty<int>(kLevels, PropertyType::kInt, 15);
    AddProperty<int>(kLightHeight, PropertyType::kInt, 2);
    AddProperty<int>(kChannelWidth, PropertyType::kInt, 4);
    AddProperty<int>(kChannelSpacing, PropertyType::kInt, 2);
    AddProperty<value_range<float>>(kDbRange, PropertyType::kFloatRange, value_range<float> {-60.0f, 0.0f});
    // Every batch places its levels on the scale: it is read again only when a design property
    // behind it changes, not looked up by name for each batch.
    scale_ = ReadScale();
    for (const char* name : {kLevels, kDbRange})
        scaleConnections_.emplace_back(ConnectChanged(String(name), [this] { scale_ = ReadScale(); }));
    if (background_)
        SetSize(background_->Width(), background_->Height());
}

StereoLevelMeterView::~StereoLevelMeterView() = default;

int StereoLevelMeterView::IntProperty(const char* name, int fallback) const
{
    const checked_value<int> value = GetProperty<int>(name);
    return value.IsValid() ? value.Value() : fallback;
}

float StereoLevelMeterView::LevelDb(float level)
{
    return MeterDb(level);
}

int StereoLevelMeterView::LightIndexFor(float db) const
{
    return LightIndex(db, scale_.lights, scale_.floorDb);
}

StereoLevelMeterView::Scale StereoLevelMeterView::ReadScale() const
{
    const checked_value<value_range<float>> range = GetProperty<value_range<float>>(kDbRange);
    return {IntProperty(kLevels, 0), range.IsValid() ? range.Value().first : 1.0f};
}

// Spreads the range from lo to kTopDb over n + 1 equal parts and rounds to the nearest. With n =
// 15 and lo = -60, -30 dB gives 30 / 60 * 16 = 8, and 0 dB gives 16, which the clamp brings down
// to 15. Index n + 1 is left for levels above kTopDb.
int StereoLevelMeterView::LightIndex(float db, int n, float lo)
{
    const float v = std::isnan(db) ? lo : std::max(db, lo);
    if (v > kTopDb)
        return n + 1;
    // A range without height would divide by zero below.
    if (lo == kTopDb)
        return 0;
    const float scaled = (v - lo) / (kTopDb - lo) * float(n + 1);
    const float rounded = scaled < 0.0f ? scaled - 0.5f : scaled + 0.5f;
    // Casting NaN, infinity or a value beyond int is undefined, so the first two are answered here
    // and the rest is limited to 1e9 before the cast.
    if (!std::isfinite(rounded))
        return rounded > 0.0f ? n : 0;
    return std::clamp(int(std::clamp(rounded, -1e9f, 1e9f)), 0, std::max(n, 0));
}

void StereoLevelMeterView::OnResults(const Batch& results, checked_value<unsigned>)
{
    if (results.empty())
        return;
    // A higher level earlier in the same batch reaches neither the bar nor the peak hold.
    const MeterResults::SimpleStereoLevelResult& last = *results.back();
    const uint32_t now = Native::PlatformSupportFactory::Instance().GetTickCount();
    const float levels[kChannels] = {last.left, last.right};
    const Scale scale = scale_;
    std::array<int, kChannels> level {}, peak {};
    std::array<bool, kChannels> clip {};
    bool changed = false;
    for (unsigned c = 0; c < kChannels; ++c) {
        const float db = LevelDb(levels[c]);
        // The time since the peak, so that the hold survives the tick counter wrapping.
        if (db >= peakDb_[c] || now - peakTick_[c] >= kHoldMs) {
            // An equal level restarts the hold. Once the hold expires the peak takes the current
            // level in one go, unlike the bar.
            peakDb_[c] = db;
            peakTick_[c] = now;
        }
        level[c] = LightIndex(db, scale.lights, scale.floorDb);
        peak[c] = LightIndex(peakDb_[c], scale.lights, scale.floorDb);
        clip[c] = clip_[c] || db > kTopDb;
        changed = changed || level[c] != levelIndex_[c] || peak[c] != peakIndex_[c] || clip[c] != clip_[c];
    }
    // A falling bar still differs from its level, so updates pass here until it has landed.
    if (!changed)
        return;
    for (unsigned c = 0; c < kChannels; ++c) {
        // From 8 shown lights, a steady level of 5 gives 7, 6 and 5 over three updates.
        levelIndex_[c] = level[c] >= levelIndex_[c] ? level[c] : levelIndex_[c] - 1;
        peakIndex_[c] = peak[c];
        clip_[c] = clip[c];
    }
    Invalidate();
}

void StereoLevelMeterView::Draw(DrawContext& context)
{
    if (!background_ || !lit_)
        return;
    const int bw = background_->Width(), bh = background_->Height();
    const int w = IntProperty(kChannelWidth, 0), s = IntProperty(kChannelSpacing, 0);
    const int l = IntProperty(kLightHeight, 0);
    const unsigned alpha = GetEffectiveAlpha();
    context.DrawImage(*background_, {0, bw - 1, 0, bh - 1}, {0, 0}, alpha);
    for (unsigned c = 0; c < kChannels; ++c) {
        const int x = int(c) * (w + s);
        // With a light height of 2, an index of 8 copies the bottom 16 rows of the lit image to
        // the same place.
        const int h = levelIndex_[c] * l;
        context.DrawImage(*lit_, {x, x + w - 1, bh - h, bh - 1}, {x, bh - h}, alpha);
    }
    for (unsigned c = 0; c < kChannels; ++c) {
        // Index 0 would put the light at row bh, just below the image.
        if (peakIndex_[c] == 0)
            continue;
        const int x = int(c) * (w + s);
        const int y = bh - peakIndex_[c] * l;
        context.DrawImage(*lit_, {x, x + w - 1, y, y + l - 1}, {x, y}, alpha);
    }
    for (unsigned c = 0; c < kChannels; ++c) {
        if (!clip_[c])
            continue;
        const int x = int(c) * (w + s);
        context.DrawImage(*lit_, {x, x + w - 1, 0, l - 1}, {x, 0}, alpha);
    }
    Window::Draw(context);
}

bool StereoLevelMeterView::OnMouseDown(const MouseEvent&)
{
    const uint32_t now = Native::PlatformSupportFactory::Instance().GetTickCount();
    for (unsigned c = 0; c < kChannels; ++c) {
        clip_[c] = false;
        peakDb_[c] = 0.0f;
        // Expired at once, so that the next update re-seeds the hold from the current level.
        peakTick_[c] = now - kHoldMs;
        // The indices are otherwise recomputed only with the next batch, so the peak light is
        // moved to the top of the bar here for this repaint.
        peakIndex_[c] = levelIndex_[c];
    }
    Invalidate();
    return true;
}

} // namespace UI
