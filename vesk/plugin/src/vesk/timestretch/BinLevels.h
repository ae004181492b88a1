#pragma once

namespace DSP {

// The onset detector's per-bin passes over one channel's hop, in vector lanes: four
// wide on every processor, eight (four doubles) where AVX2 is there. Every bin is
// computed with the same operations in the same order in either, so both give the
// same values to the bit. Real-time safe.
enum class BinLanes { Four, Eight };

// Eight where the processor has AVX2, else Four.
BinLanes BestBinLanes();

// The bins' magnitudes of spectrum (re, im pairs) into padded[0, bins), with four
// bins reflected at each end (padded[-4, 0) and [bins, bins + 4) are written).
void BinMagnitudes(const float* spectrum, int bins, float* padded, BinLanes lanes);

// The magnitudes smoothed across bins: smoothed[k] = sum over i = 0..8 of kernel[i] x
// padded[k + i - 4], added for i in turn. Returns the largest smoothed value (a NaN
// passes as the four lanes' maximum lets it). Reading what BinMagnitudes has just
// written stalls until its stores are done: other work in between costs nothing.
float SmoothBins(const float* padded, int bins, const float* kernel, float* smoothed, BinLanes lanes);

// Per bin k in turn: d = max(averages[k], 0) (a NaN stays), level = slot[k] + floor;
// slot[k] becomes float(d); where d is not at most 4 x level, e = sqrt(d / level)
// scores 0 up to 2, 1 from 10 and (e - 2) / 8 between, and its square is added to sum.
// Returns the sum.
double AddRiseScores(const double* averages, float* slot, int bins, double floor, double sum, BinLanes lanes);

} // namespace DSP
