#pragma once
// Dialog units to pixels, as a dialog template is laid out: a horizontal
// unit is a quarter of the font's average character width, a vertical unit
// an eighth of its height.

namespace autorun {

struct DialogBaseUnits {
  int cx = 0;
  int cy = 0;
};

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Base units of a font from the width of the 52 letters "A".."Z", "a".."z"
// written in it and its line height; the width is rounded as the platform does.
DialogBaseUnits BaseUnitsFromFont(int widthOfAlphabet, int fontHeight);

// The rectangle in pixels of a rectangle given in dialog units.
PixelRect MapDialogRect(int x, int y, int cx, int cy, DialogBaseUnits units);

}  // namespace autorun
