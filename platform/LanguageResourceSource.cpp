// The program's resource library and the UTF-16 texts of the language
// libraries: the same on every platform.
#include "platform/LanguageResourceSource.h"

#include <atomic>

#include "platform/LanguageLibrary.h"

namespace platform {
namespace {

// A borrowed pointer that nothing here frees; null means no source is set. The atomic covers the
// pointer alone, so the library's owner must keep it alive while it is in use.
std::atomic<const LanguageLibrary*> g_resourceLibrary{nullptr};

// Expects a code point up to 0x10FFFF that is no surrogate; both are the caller's job. For example
// 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

void ForgetResourceLibrary(const LanguageLibrary* library) {
  // Compare and clear are one atomic step, so a different library that another thread has just set
  // stays in place. On a mismatch only the local parameter is overwritten.
  g_resourceLibrary.compare_exchange_strong(library, nullptr);
}

void SetResourceLibrary(const LanguageLibrary* library) { g_resourceLibrary.store(library); }

const LanguageLibrary* GetResourceLibrary() { return g_resourceLibrary.load(); }

std::u16string LoadResourceString(uint32_t id) {
  std::u16string text;
  if (const LanguageLibrary* library = GetResourceLibrary()) library->FindString(id, text);
  return text;
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    // The bound is tested before the next unit is read. D83D DE00 becomes 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600, and the loop then skips the low half.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      char32_t low = text[++i];
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    // Number of continuation bytes the lead announces; -1 for a stray continuation byte or a lead
    // from 0xF8 up.
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    char32_t c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
    // Testing `extra` first keeps -1 out of the cast and, further down, out of the index into
    // kMinimum.
    bool valid = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) valid = false;
      c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, such as C0 AF for 0x2F, and encoded surrogates.
    if (valid && (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
    if (!valid) {
      out += u'\uFFFD';
      // Only one byte is skipped, so the text behind a broken sequence survives: E2 41 gives
      // U+FFFD and then "A".
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

}  // namespace platform
