#pragma once

namespace Math {

// Raised-cosine moving average of half-width a: each output is the sum of the
// 2a + 1 inputs centred on it, weighted by 1 - cos(pi (2i + 1) / (2a + 1)),
// divided by 2a + 1. Before the start the sequence is mirrored without repeating
// its first value, beyond the end with its last value repeated once. a is lowered
// to count / 2 - 1 when it is not below count / 2; with count <= 2 or a of 0 the
// input is copied. Linear in count (running sums). source and destination may
// not overlap. Any thread; real-time safe.
void RaisedCosineSmooth(const double* source, double* destination, int count, int halfWidth);
void RaisedCosineSmooth(const float* source, float* destination, int count, int halfWidth);

} // namespace Math
