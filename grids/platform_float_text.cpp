/*
 * Lets snprintf do the only rounding, in scientific form, then places the resulting digits by
 * hand. NaN, infinities and zero return early; any other value is split into sign, significant
 * digits and decimal exponent, and the exponent alone chooses between scientific and fixed
 * notation.
 */
#include "grids/platform_float_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vorn::grids {

namespace {
constexpr int kSignificantDigits = 15;
// Fixed notation holds from 1E-4 up to, not including, 1E15 (as "%.15G").
constexpr int kSmallestFixedExponent = -4;
}  // namespace

std::string platformFloatText(double value, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Catches -0.0 too, which compares equal to 0 and so shows no sign.
  if (value == 0) return "0";

  // Round to 15 significant digits once; everything below works on the
  // rounded digits, so 9.999999999999999E14 becomes 1E15 consistently.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*e", kSignificantDigits - 1, value);
  const bool negative = buf[0] == '-';
  const char* p = buf + (negative ? 1 : 0);
  std::string digits;
  // Keeping only digits drops the decimal point, whichever character the C locale prints for it.
  for (; *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  const int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  const int n = static_cast<int>(digits.size());
  if (exponent >= kSignificantDigits || exponent < kSmallestFixedExponent) {
    out += digits[0];
    if (n > 1) {
      out += decimalSeparator;
      out.append(digits, 1);
    }
    out += 'E';
    out += std::to_string(exponent);
    return out;
  }
  if (exponent < 0) {
    out += '0';
    out += decimalSeparator;
    // 0.00015 has digits "15" and exponent -4, so three zeros precede them.
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
    return out;
  }
  const int integerDigits = exponent + 1;
  if (n <= integerDigits) {
    out += digits;
    // 1200 arrives as "12" with exponent 3; the two stripped zeros come back here.
    out.append(static_cast<std::size_t>(integerDigits - n), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(integerDigits));
    out += decimalSeparator;
    out.append(digits, static_cast<std::size_t>(integerDigits));
  }
  return out;
}

}  // namespace vorn::grids
