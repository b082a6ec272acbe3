/*
 * Fetches bitmaps and icons from the language library and turns their RGBA bytes into Qt images; a
 * failed lookup or malformed pixel data gives an empty result.
 */
#include "recovery/ui/LangImages.h"

#include <QImage>

#include "platform/LanguageLibrary.h"

namespace {

QImage ToImage(const platform::LangImage& image) {
  // QImage reads the raw buffer without knowing its length, so the byte count must match width
  // times height times 4 exactly.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    return {};
  }
  QImage copy(image.rgba.data(), image.width, image.height, static_cast<qsizetype>(image.width) * 4,
              QImage::Format_RGBA8888);
  return copy.copy();  // own the pixels
}

}  // namespace

std::vector<QPixmap> LoadImageStrip(unsigned id, int width) {
  const platform::LanguageLibrary* library = platform::GetResourceLibrary();
  platform::LangImage source;
  // A width of 0 would keep the cutting loop below from ever advancing.
  if (library == nullptr || width <= 0 || !library->FindBitmap(id, source)) return {};
  QImage strip = ToImage(source);
  if (strip.isNull()) return {};
  for (int y = 0; y < strip.height(); ++y) {
    for (int x = 0; x < strip.width(); ++x) {
      const QRgb pixel = strip.pixel(x, y);
      if (qRed(pixel) == 255 && qGreen(pixel) == 0 && qBlue(pixel) == 255)
        strip.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
  }
  std::vector<QPixmap> images;
  // Only full-width images are cut: a strip of 50 pixels at width 16 gives three, and the last 2
  // pixels are dropped.
  for (int x = 0; x + width <= strip.width(); x += width) {
    images.push_back(QPixmap::fromImage(strip.copy(x, 0, width, strip.height())));
  }
  return images;
}

QIcon LoadLangIcon(unsigned id) {
  const platform::LanguageLibrary* library = platform::GetResourceLibrary();
  platform::LangImage source;
  if (library == nullptr || !library->FindIcon(id, source)) return {};
  const QImage image = ToImage(source);
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}
