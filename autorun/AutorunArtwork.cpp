/*
 * Paints the launcher's top picture and window icon with QPainter instead of loading image files.
 * Positions in the picture are fractions of the target's width and height, so it scales with the
 * picture control. DrawTopPicture paints back to front: gradient, rings, camera, then text whose
 * font FittingFont shrinks to the column. The pixmaps need a running QGuiApplication, so call
 * these functions after it has been created.
 */
#include "autorun/AutorunArtwork.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace autorun {
namespace {

const QColor kDeepBlue(12, 36, 84);
const QColor kMidBlue(28, 92, 160);
const QColor kLightBlue(120, 190, 240);

// A dome camera seen from the front: a housing, a dark dome and a lens.
void DrawDomeCamera(QPainter& painter, const QRectF& box) {
  // The save and restore pair keeps the brush and the missing pen from leaking into the caller's
  // later drawing.
  painter.save();
  painter.setPen(Qt::NoPen);
  QRectF base(box.left(), box.top(), box.width(), box.height() * 0.28);
  painter.setBrush(QColor(235, 240, 245));
  painter.drawRoundedRect(base, box.height() * 0.06, box.height() * 0.06);

  QRectF dome(box.left() + box.width() * 0.12, box.top() + box.height() * 0.05, box.width() * 0.76,
              box.height() * 0.9);
  QRadialGradient glass(dome.center() - QPointF(dome.width() * 0.15, dome.height() * 0.1),
                        dome.width() * 0.6);
  glass.setColorAt(0.0, QColor(90, 110, 140));
  glass.setColorAt(1.0, QColor(20, 26, 38));
  painter.setBrush(glass);
  QPainterPath domePath;
  domePath.moveTo(dome.left(), base.bottom());
  // The ellipse's box reaches half a dome height above the dome, which puts its middle about level
  // with the housing's lower edge: 0.275 against 0.28 of the box height. From 180 degrees, a sweep
  // of 180 runs counterclockwise along the bottom, so just the lower half is drawn, down to 0.95
  // of the box height.
  domePath.arcTo(QRectF(dome.left(), dome.top() - dome.height() * 0.5, dome.width(), dome.height() * 1.5),
                 180, 180);
  domePath.closeSubpath();
  painter.drawPath(domePath);

  qreal lensRadius = box.width() * 0.13;
  QPointF lensCentre(dome.center().x(), base.bottom() + dome.height() * 0.42);
  painter.setBrush(QColor(10, 12, 18));
  painter.drawEllipse(lensCentre, lensRadius, lensRadius);
  painter.setBrush(QColor(60, 130, 210));
  painter.drawEllipse(lensCentre, lensRadius * 0.55, lensRadius * 0.55);
  painter.setBrush(QColor(255, 255, 255, 200));
  painter.drawEllipse(lensCentre - QPointF(lensRadius * 0.2, lensRadius * 0.2), lensRadius * 0.15,
                      lensRadius * 0.15);
  painter.restore();
}

// A font of `family` as large as `preferredPixels` allows while `text`
// still fits `width`.
QFont FittingFont(const QString& family, bool bold, int preferredPixels, const QString& text, qreal width) {
  QFont font(family);
  font.setBold(bold);
  // Tries sizes from the preferred one downwards and returns the first that fits. Size 6 is the
  // floor: it is returned unmeasured, so text may still overrun a very narrow width, and a
  // preferred size of 6 or less goes straight to it.
  for (int pixels = qMax(6, preferredPixels); pixels > 6; --pixels) {
    font.setPixelSize(pixels);
    if (QFontMetricsF(font).horizontalAdvance(text) <= width) return font;
  }
  font.setPixelSize(6);
  return font;
}

QPixmap DrawIconImage(int side) {
  QPixmap pixmap(side, side);
  // A new QPixmap has undefined content; clearing it keeps the corners outside the rounded square
  // transparent.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient background(0, 0, 0, side);
  background.setColorAt(0.0, kMidBlue);
  background.setColorAt(1.0, kDeepBlue);
  painter.setPen(Qt::NoPen);
  painter.setBrush(background);
  painter.drawRoundedRect(QRectF(0.5, 0.5, side - 1.0, side - 1.0), side * 0.2, side * 0.2);
  QPointF centre(side / 2.0, side / 2.0);
  painter.setBrush(QColor(240, 244, 250));
  painter.drawEllipse(centre, side * 0.34, side * 0.34);
  painter.setBrush(QColor(16, 20, 30));
  painter.drawEllipse(centre, side * 0.24, side * 0.24);
  painter.setBrush(kLightBlue);
  painter.drawEllipse(centre, side * 0.11, side * 0.11);
  return pixmap;
}

}  // namespace

QPixmap DrawTopPicture(const QSize& size) {
  QPixmap pixmap(size);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const qreal w = size.width();
  const qreal h = size.height();

  QLinearGradient sky(0, 0, w, h);
  sky.setColorAt(0.0, kDeepBlue);
  sky.setColorAt(0.65, kMidBlue);
  sky.setColorAt(1.0, kLightBlue);
  painter.fillRect(pixmap.rect(), sky);

  // Soft arcs that suggest a camera's field of view.
  painter.setBrush(Qt::NoBrush);
  for (int ring = 1; ring <= 4; ++ring) {
    // Opacity falls as the rings grow: alpha 50, 40, 30 and 20 at radii of 0.35, 0.7, 1.05 and 1.4
    // times the height.
    painter.setPen(QPen(QColor(255, 255, 255, 60 - ring * 10), h * 0.02));
    qreal r = h * 0.35 * ring;
    painter.drawEllipse(QPointF(w * 0.2, h * 0.55), r, r);
  }

  DrawDomeCamera(painter, QRectF(w * 0.06, h * 0.2, w * 0.28, h * 0.55));

  const QString family = QStringLiteral("DejaVu Sans");
  const QString titleText = QStringLiteral("Tavisto Ver. 4");
  const QString recorderText = QStringLiteral("Network Camera Recorder");
  const qreal textLeft = w * 0.4;
  const qreal textWidth = w * 0.56;
  painter.setPen(Qt::white);
  painter.setFont(FittingFont(family, true, static_cast<int>(h * 0.16), titleText, textWidth));
  painter.drawText(QRectF(textLeft, h * 0.22, textWidth, h * 0.24), Qt::AlignLeft | Qt::AlignVCenter,
                   titleText);

  painter.setFont(FittingFont(family, false, static_cast<int>(h * 0.075), recorderText, textWidth));
  painter.setPen(QColor(220, 235, 250));
  painter.drawText(QRectF(textLeft, h * 0.47, textWidth, h * 0.12), Qt::AlignLeft | Qt::AlignVCenter,
                   recorderText);
  // Reuses the font fitted to recorderText; this text is not measured itself.
  painter.drawText(QRectF(textLeft, h * 0.6, textWidth, h * 0.12), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("LM-WTQ62 Setup"));

  painter.setPen(QPen(QColor(255, 255, 255, 140), qMax(1.0, h * 0.008)));
  // The title's box ends at 0.22 + 0.24 = 0.46 of the height, so the line falls between it and the
  // next text at 0.47.
  painter.drawLine(QPointF(w * 0.4, h * 0.46), QPointF(w * 0.95, h * 0.46));
  return pixmap;
}

QIcon DrawMainIcon() {
  QIcon icon;
  // Both sizes are drawn separately, so QIcon need not scale the large image down for 16 pixels.
  icon.addPixmap(DrawIconImage(32));
  icon.addPixmap(DrawIconImage(16));
  return icon;
}

}  // namespace autorun
