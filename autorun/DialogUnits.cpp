/*
 * Converts dialog units to pixels using integers alone, rounding to the nearest pixel.
 */
#include "autorun/DialogUnits.h"

#include <cstdint>

namespace autorun {
namespace {

// value * numerator / denominator, rounded half away from zero.
int MulDiv(int value, int numerator, int denominator) {
  if (denominator == 0) return 0;
  // Widened to 64 bits so the product cannot overflow.
  int64_t product = static_cast<int64_t>(value) * numerator;
  int64_t half = denominator / 2;
  int64_t rounded = product >= 0 ? (product + half) / denominator : (product - half) / denominator;
  return static_cast<int>(rounded);
}

}  // namespace

// For an alphabet 338 pixels wide, 338 / 26 gives 13 and (13 + 1) / 2 gives 7, the 6.5 average
// rounded up.
DialogBaseUnits BaseUnitsFromFont(int widthOfAlphabet, int fontHeight) {
  return {(widthOfAlphabet / 26 + 1) / 2, fontHeight};
}

// With units.cx 7, x = 37 gives (259 + 2) / 4 = 65 pixels.
PixelRect MapDialogRect(int x, int y, int cx, int cy, DialogBaseUnits units) {
  return {MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(cx, units.cx, 4), MulDiv(cy, units.cy, 8)};
}

}  // namespace autorun
