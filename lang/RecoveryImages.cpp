/*
 * Draws the check-box strip and the program icon as pixel arrays of four bytes (red, green, blue,
 * alpha), row by row from the top. All drawing goes through a canvas that clips at its borders.
 * Each image is drawn once, on first use, into a function-local static. RecoveryImages hands out
 * pointers into these statics, so the pixels outlive the vector it returns.
 */
#include "lang/RecoveryImages.h"

#include <array>
#include <cstdint>

#include "lang/LanguageTable.h"

namespace lang {
namespace {

struct Colour {
  uint8_t r, g, b, a;
};

constexpr Colour kMagenta{255, 0, 255, 255};
constexpr Colour kFrame{112, 112, 112, 255};
constexpr Colour kWhite{255, 255, 255, 255};
constexpr Colour kTick{24, 24, 24, 255};
constexpr Colour kClear{0, 0, 0, 0};
constexpr Colour kDiskSide{38, 92, 168, 255};
constexpr Colour kDiskTop{108, 160, 224, 255};
constexpr Colour kDiskEdge{20, 52, 100, 255};
constexpr Colour kBadge{46, 160, 67, 255};

template <int W, int H>
struct Canvas {
  std::array<uint8_t, static_cast<size_t>(W) * H * 4> pixels{};
  void Put(int x, int y, Colour c) {
    // Points outside the canvas are dropped, so shapes may reach over the border.
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * W + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
  }
  // Both corners belong to the rectangle: from 2 to 13 is 12 pixels.
  void Fill(int x0, int y0, int x1, int y1, Colour c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Put(x, y, c);
  }
};

void DrawCheckBox(Canvas<48, 16>& canvas, int left, bool checked) {
  // The frame is 12 pixels wide and the white area 10, which leaves a one-pixel border.
  canvas.Fill(left + 2, 2, left + 13, 13, kFrame);
  canvas.Fill(left + 3, 3, left + 12, 12, kWhite);
  if (!checked) return;
  // A two-pixel tick from the lower left up to the right.
  static constexpr int kTickPath[][2] = {{4, 7}, {5, 8}, {6, 9}, {7, 8}, {8, 7}, {9, 6}, {10, 5}, {11, 4}};
  for (const auto& point : kTickPath) {
    canvas.Put(left + point[0], point[1], kTick);
    canvas.Put(left + point[0], point[1] + 1, kTick);
  }
}

const Canvas<48, 16>& CheckBoxStrip() {
  static const Canvas<48, 16> strip = [] {
    Canvas<48, 16> canvas;
    // The first 16 pixels stay plain magenta; the boxes go into the second and third image.
    canvas.Fill(0, 0, 47, 15, kMagenta);
    DrawCheckBox(canvas, 16, false);
    DrawCheckBox(canvas, 32, true);
    return canvas;
  }();
  return strip;
}

bool InsideEllipse(int x, int y, int cx, int cy, int rx, int ry) {
  int dx = x - cx, dy = y - cy;
  // The ellipse equation multiplied by both squared radii, which avoids division. Points on the
  // border count as inside: 11 to the right of the centre with radii 11 and 4 gives 1936 on both
  // sides.
  return dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry;
}

// A database drum with a green badge: the index being rebuilt.
const Canvas<32, 32>& AppIcon() {
  static const Canvas<32, 32> icon = [] {
    Canvas<32, 32> canvas;
    canvas.Fill(0, 0, 31, 31, kClear);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // Later Puts overwrite earlier ones, so the order sets the layers: side, lid, edges and,
        // on top, the badge.
        bool body = x >= 4 && x <= 25 && y >= 7 && y <= 25;
        bool bottom = InsideEllipse(x, y, 15, 25, 11, 4);
        if (body || bottom) canvas.Put(x, y, kDiskSide);
        if (InsideEllipse(x, y, 15, 7, 11, 4)) canvas.Put(x, y, kDiskTop);
        if ((x == 4 || x == 25) && y >= 7 && y <= 25) canvas.Put(x, y, kDiskEdge);
        if (InsideEllipse(x, y, 24, 24, 7, 7)) canvas.Put(x, y, kBadge);
      }
    }
    static constexpr int kMark[][2] = {{21, 24}, {22, 25}, {23, 26}, {24, 25}, {25, 24}, {26, 23}, {27, 22}};
    // Each point is doubled upwards to make the mark two pixels thick.
    for (const auto& point : kMark) {
      canvas.Put(point[0], point[1], kWhite);
      canvas.Put(point[0], point[1] - 1, kWhite);
    }
    return canvas;
  }();
  return icon;
}

}  // namespace

std::vector<TavLangImage> RecoveryImages() {
  return {
      TavLangImage{kCheckBoxBitmapId, TAV_LANG_BITMAP, 48, 16, CheckBoxStrip().pixels.data()},
      TavLangImage{kAppIconId, TAV_LANG_ICON, 32, 32, AppIcon().pixels.data()},
  };
}

}  // namespace lang
