// A test library with texts longer than the 511 bytes a caller keeps.
#include <array>

#include "lang/LanguageTable.h"

namespace {

template <size_t N>
constexpr std::array<char16_t, N + 1> Repeat(char16_t c) {
  std::array<char16_t, N + 1> text{};
  for (size_t i = 0; i < N; ++i) text[i] = c;
  return text;
}

constexpr auto kJapanese = Repeat<300>(u'日');
constexpr auto kAscii = Repeat<600>(u'a');

const TavLangString kStrings[] = {{1, kJapanese.data()}, {2, kAscii.data()}};

}  // namespace

const LanguageTableSource kLanguageTable{"lng", kStrings, {}, false};
