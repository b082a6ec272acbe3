#pragma once
// The launcher's pictures, drawn in code: bitmap 130 at the top of the
// dialog and icon 128 of the window.
#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace autorun {

// Bitmap 130, drawn to fill a picture control of `size` pixels.
QPixmap DrawTopPicture(const QSize& size);

// Icon 128, with its large (32 pixels) and small (16 pixels) images.
QIcon DrawMainIcon();

}  // namespace autorun
