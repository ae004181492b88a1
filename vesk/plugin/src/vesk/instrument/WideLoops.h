#pragma once

// VESK_WIDE_LOOPS before a function's definition builds it twice, once with eight-float
// steps (AVX2) and once for any processor, and the loader picks the one the machine runs.
// AVX2 alone brings no fused multiply-add, so every result keeps its bits on either; keep
// it to functions whose loops are plain float arithmetic. It goes on the first declaration,
// and the function is called only from the file that defines it (the compilers build the
// choice where it is called); not on virtual functions. A helper can carry it for them.
#define VESK_WIDE_LOOPS [[gnu::target_clones("avx2", "default")]]
