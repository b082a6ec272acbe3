#pragma once
// The recovery tool's images, drawn in code: the check-box strip (bitmap
// 129: three 16-pixel images on magenta, the transparent colour; image 0
// unused, 1 unchecked, 2 checked) and the program icon (icon 130, 32 x 32).
#include <vector>

#include "platform/LanguageLibraryAbi.h"

namespace lang {
std::vector<TavLangImage> RecoveryImages();
}  // namespace lang
