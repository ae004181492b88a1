#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>

namespace DSP::Vesk {

// Sync note indexes 18..38 as the parameters offer them.
inline constexpr uint32_t kSyncIndexMin = 18;
inline constexpr uint32_t kSyncIndexMax = 38;

// Length in beats (quarter notes) of sync index 15..47 ("1/4" at 31 is 1); 1 for any
// other index. Any thread; real-time safe.
float GetSyncNoteLength(uint32_t index) KV_REALTIME;
// The index whose length is the largest one of the table not above beats; 15 below
// the shortest. Any thread; real-time safe.
uint32_t SyncIndexForLength(float beats) KV_REALTIME;

} // namespace DSP::Vesk

namespace DSP {

// In place: v := (base + s) x ((hi + s) / (lo + s))^v - s, clamped to [lo, hi], where s
// shifts a range reaching down to 0 or below into positive values. 0 gives the base,
// +1 and -1 move it by the ratio of the shifted range. Any thread; real-time safe.
void MapUnitToLogRange(uint32_t count, float* values, float lo, float hi, float base) KV_REALTIME;

} // namespace DSP
