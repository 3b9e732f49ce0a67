#pragma once
// The general number text the grids show for float32 and float64 fields:
// 15 significant digits, no trailing zeros, no separator for whole numbers,
// fixed notation from 0.0001 up to 15 integer digits and scientific
// notation outside, with the shortest exponent ("1.5E-7", "1.23456789012346E20"). A float32 value is
// widened to double first, so a stored 12.3 reads 12.3000001907349.
#include <string>

namespace vorn::grids {

std::string platformFloatText(double value, char decimalSeparator = '.');

}  // namespace vorn::grids
