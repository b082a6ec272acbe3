#include "recovery/store/StatusTexts.h"

#include <cstdio>
#include <string_view>
#include <variant>

namespace {

using Argument = std::variant<int, std::string>;

// One conversion as written in the text, e.g. "%05d", rebuilt only from
// characters known to be harmless to snprintf.
struct Conversion {
  std::string spec;   // "%" flags width precision, without the conversion letter
  char letter = 0;    // 'd', 'i', 'u', 's', or another letter that is kept
  size_t length = 0;  // characters taken from the text
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Copies at most three digits of a width or precision and skips the rest.
size_t ReadNumber(std::string_view text, size_t pos, std::string& spec) {
  for (int n = 0; pos < text.size() && IsDigit(text[pos]); ++n, ++pos)
    if (n < 3) spec += text[pos];
  return pos;
}

// Reads the conversion that starts with the '%' at `at`; width and precision
// are limited to three digits so a text cannot ask for a huge result.
Conversion ReadConversion(std::string_view text, size_t at) {
  Conversion conv;
  conv.spec = "%";
  size_t pos = at + 1;
  while (pos < text.size() && std::string_view("-+ #0").find(text[pos]) != std::string_view::npos)
    conv.spec += text[pos++];
  pos = ReadNumber(text, pos, conv.spec);
  if (pos < text.size() && text[pos] == '.') {
    conv.spec += text[pos++];
    pos = ReadNumber(text, pos, conv.spec);
  }
  while (pos < text.size() && (text[pos] == 'l' || text[pos] == 'h')) ++pos;
  if (pos < text.size()) conv.letter = text[pos++];
  conv.length = pos - at;
  return conv;
}

std::string Expand(const Conversion& conv, const Argument& arg) {
  char buffer[1100];
  const bool numeric = conv.letter == 'd' || conv.letter == 'i' || conv.letter == 'u';
  if (numeric) {
    if (std::holds_alternative<std::string>(arg)) return std::get<std::string>(arg);
    std::string spec = conv.spec + "d";
    std::snprintf(buffer, sizeof(buffer), spec.c_str(), std::get<int>(arg));
    return buffer;
  }
  std::string text = std::holds_alternative<std::string>(arg) ? std::get<std::string>(arg)
                                                              : std::to_string(std::get<int>(arg));
  if (conv.spec == "%") return text;
  std::string spec = conv.spec + "s";
  std::snprintf(buffer, sizeof(buffer), spec.c_str(), text.c_str());
  return buffer;
}

std::string FormatWith(const std::string& format, const Argument& arg) {
  std::string out;
  bool used = false;
  for (size_t i = 0; i < format.size();) {
    if (format[i] != '%') {
      out += format[i++];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    Conversion conv = ReadConversion(format, i);
    const bool takesArgument =
        conv.letter == 'd' || conv.letter == 'i' || conv.letter == 'u' || conv.letter == 's';
    if (!used && takesArgument) {
      out += Expand(conv, arg);
      used = true;
    } else {
      out.append(format, i, conv.length);
    }
    i += conv.length;
  }
  return out;
}

}  // namespace

std::string BuiltInStatusText(int id) {
  switch (id) {
    case kTextWaiting: return "Waiting";
    case kTextMerging: return "Building the index";
    case kTextDone: return "Completed";
    case kTextCancelled: return "Cancelled";
    case kTextReasonListCameras: return "the camera folders could not be listed";
    case kTextReadingCamera: return "Reading camera %d";
    case kTextReasonListFiles: return "the recording files could not be listed";
    case kTextFailed: return "Failed: %s";
    case kTextReasonInitDb: return "the database could not be prepared";
    case kTextReasonInsertRows: return "the minute rows could not be written";
    case kTextReasonMerge: return "the recordings could not be indexed";
    case kTextReasonMassDeletion:
      return "most recordings of a camera could not be read; none were deleted, see the log";
    default: return {};
  }
}

std::string FormatStatusText(const std::string& format, int number) {
  return FormatWith(format, Argument(number));
}

std::string FormatStatusText(const std::string& format, const std::string& text) {
  return FormatWith(format, Argument(text));
}
