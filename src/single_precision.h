// SPDX-License-Identifier: MIT
// Included by every source that computes with single-precision values: the
// build stops where the compiler would not round them after each operation.
#ifndef LENGTH_CONVERTER_SINGLE_PRECISION_H_
#define LENGTH_CONVERTER_SINGLE_PRECISION_H_

#include <cfloat>

// The stored lengths and every converted value are each one correctly rounded
// single-precision operation; wider evaluation, reciprocal multiplication or
// reassociation (fast-math) would change them. FLT_EVAL_METHOD -1, which
// GCC reports for -mfpmath=sse,387, means any operation may be evaluated
// wider (in an x87 register); every supported compiler reports 0.
#if defined(__FAST_MATH__) || FLT_EVAL_METHOD != 0
#error "single-precision arithmetic must round after every operation"
#endif

#endif  // LENGTH_CONVERTER_SINGLE_PRECISION_H_
