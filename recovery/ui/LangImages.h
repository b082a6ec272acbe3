#pragma once
// Images of the language library as Qt pixmaps.
#include <QIcon>
#include <QPixmap>
#include <vector>

// Bitmap `id` cut into images `width` pixels wide, magenta made transparent.
// Empty when the library lacks the bitmap.
std::vector<QPixmap> LoadImageStrip(unsigned id, int width);
// Icon `id`; a null icon when the library lacks it.
QIcon LoadLangIcon(unsigned id);
