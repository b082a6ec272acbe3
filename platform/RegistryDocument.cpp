/*
 * Turns registry export text into a flat list of entries and back again. Parse cuts the text into
 * physical lines, joins continued values and stores each entry with its raw bytes; Serialize joins
 * those bytes, so untouched entries come back unchanged. Lookups scan from the end, which makes
 * the last of several equal lines count. SetValue swaps or inserts a single entry and calls AddKey
 * first when the key has no section. A failed Parse keeps the entries read so far but leaves
 * m_complete false.
 */
#include "platform/RegistryDocument.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

constexpr const char* kHeader5 = "Windows Registry Editor Version 5.00";
constexpr const char* kHeader4 = "REGEDIT4";

// Folds only A to Z, whatever the locale; bytes outside ASCII must match exactly.
bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string TrimBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Reads a quoted text with the escapes \\ and \" starting at text[pos] == '"'.
// On success `pos` stands behind the closing quote.
bool ReadQuoted(const std::string& text, size_t& pos, std::string& out) {
  // On failure `pos` is unchanged, but `out` may already hold part of the text.
  if (pos >= text.size() || text[pos] != '"') return false;
  out.clear();
  for (size_t i = pos + 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      pos = i + 1;
      return true;
    }
    if (c == '\\') {
      if (i + 1 >= text.size()) return false;
      char next = text[i + 1];
      // Any other escape, such as \n, makes the whole text unreadable instead of being taken
      // literally.
      if (next != '\\' && next != '"') return false;
      out.push_back(next);
      ++i;
      continue;
    }
    out.push_back(c);
  }
  return false;
}

// The inverse of ReadQuoted: C:\a becomes "C:\\a", quotes included.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "hex:" / "hex(n):" data: comma-separated byte pairs; continuation
// backslashes were removed by the caller.
bool IsHexData(const std::string& data) {
  size_t colon = data.find(':');
  if (colon == std::string::npos) return false;
  std::string kind = data.substr(0, colon);
  // The size test asks for at least one character between the brackets: "hex(2)" has six
  // characters and passes, "hex()" has five and fails. What stands there is not checked.
  if (kind != "hex" && !(kind.size() > 5 && kind.rfind("hex(", 0) == 0 && kind.back() == ')')) return false;
  std::string bytes;
  for (size_t i = colon + 1; i < data.size(); ++i) {
    char c = data[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    bytes.push_back(c);
  }
  // "hex:" with nothing behind it is a valid, empty value.
  if (bytes.empty()) return true;
  size_t i = 0;
  for (;;) {
    // A pair must follow each comma. "01,ff" ends exactly at i == 5 and passes; "01," comes back
    // here with i == 3 and fails.
    if (i + 2 > bytes.size() || !IsHexDigit(bytes[i]) || !IsHexDigit(bytes[i + 1])) return false;
    i += 2;
    if (i == bytes.size()) return true;
    if (bytes[i] != ',') return false;
    ++i;
  }
}

// Splits `text` into physical lines, each keeping its own line end.
std::vector<std::string> SplitKeepingLineEnds(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t newline = text.find('\n', start);
    // The last line may have no line end and is then kept without one, so the pieces joined
    // together always give `text` again.
    size_t end = newline == std::string::npos ? text.size() : newline + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

std::string WithoutLineEnd(const std::string& line) {
  size_t end = line.size();
  // Takes off one "\n" and then one "\r"; a further "\r" stays part of the line.
  if (end > 0 && line[end - 1] == '\n') --end;
  if (end > 0 && line[end - 1] == '\r') --end;
  return line.substr(0, end);
}

}  // namespace

void RegistryDocument::InitEmpty() {
  m_entries.clear();
  m_lineEnd = "\r\n";
  Entry header;
  header.kind = Kind::Header;
  header.raw = std::string(kHeader5) + m_lineEnd;
  m_entries.push_back(header);
  m_complete = true;
}

bool RegistryDocument::Parse(const std::string& text) {
  m_entries.clear();
  m_complete = false;
  // New lines copy the style of the first line; a text without any line break gets "\r\n".
  size_t firstNewline = text.find('\n');
  m_lineEnd = (firstNewline != std::string::npos && firstNewline > 0 && text[firstNewline - 1] == '\r')
                  ? "\r\n"
                  : (firstNewline != std::string::npos ? "\n" : "\r\n");

  std::vector<std::string> lines = SplitKeepingLineEnds(text);
  bool sawHeader = false;
  std::string section;
  for (size_t i = 0; i < lines.size(); ++i) {
    Entry entry;
    entry.raw = lines[i];
    std::string line = WithoutLineEnd(lines[i]);
    // The byte order mark is dropped only from the copy being parsed. entry.raw keeps it, so it is
    // written back.
    if (i == 0 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    std::string trimmed = TrimBlanks(line);

    // Comments count as Blank and may stand before the header too.
    if (trimmed.empty() || trimmed[0] == ';') {
      entry.kind = Kind::Blank;
    } else if (!sawHeader) {
      if (trimmed != kHeader5 && trimmed != kHeader4) return false;
      entry.kind = Kind::Header;
      sawHeader = true;
    } else if (trimmed[0] == '[') {
      if (trimmed.back() != ']' || trimmed.size() < 3) return false;
      entry.kind = Kind::Section;
      section = trimmed.substr(1, trimmed.size() - 2);
      entry.section = section;
    } else {
      // A value, possibly continued over further lines ending in a backslash.
      std::string logical = trimmed;
      while (!logical.empty() && logical.back() == '\\' && i + 1 < lines.size()) {
        logical.pop_back();
        ++i;
        entry.raw += lines[i];
        logical += TrimBlanks(WithoutLineEnd(lines[i]));
      }
      // A value ahead of the first section belongs to no key and stops the parse. The failing
      // entry is not stored.
      if (section.empty() || !ParseValueLine(logical, entry)) return false;
      entry.kind = Kind::Value;
      entry.section = section;
    }
    m_entries.push_back(entry);
  }
  // An empty text is complete with no entries, and AddKey later supplies the header. A text of
  // only blanks and comments is not complete.
  m_complete = sawHeader || text.empty();
  return m_complete;
}

bool RegistryDocument::ParseValueLine(const std::string& logical, Entry& entry) const {
  size_t pos = 0;
  // The default value is stored under the empty name. `logical` can be empty after joining; [0]
  // then reads the terminating null and ReadQuoted refuses it.
  if (logical[0] == '@') {
    entry.name.clear();
    pos = 1;
  } else if (!ReadQuoted(logical, pos, entry.name)) {
    return false;
  }
  while (pos < logical.size() && (logical[pos] == ' ' || logical[pos] == '\t')) ++pos;
  if (pos >= logical.size() || logical[pos] != '=') return false;
  std::string data = TrimBlanks(logical.substr(pos + 1));

  if (data == "-") {  // a deletion line: the value is absent
    // The entry is kept with type None. Being the later line, it hides an earlier value of the
    // same name from Query.
    entry.value = RegValue{};
    return true;
  }
  if (!data.empty() && data[0] == '"') {
    size_t end = 0;
    std::string unquoted;
    // Anything left behind the closing quote makes the line invalid.
    if (!ReadQuoted(data, end, unquoted) || end != data.size()) return false;
    entry.value.type = RegType::String;
    entry.value.text = unquoted;
    return true;
  }
  if (data.rfind("dword:", 0) == 0) {
    std::string digits = data.substr(6);
    // Eight hex digits are at most 32 bits, so the conversion below cannot overflow. Fewer are
    // accepted: "dword:1f" gives 31.
    if (digits.empty() || digits.size() > 8) return false;
    for (char c : digits)
      if (!IsHexDigit(c)) return false;
    entry.value.type = RegType::Dword;
    entry.value.dword = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
    return true;
  }
  if (IsHexData(data)) {
    // Only the type is noted; the data itself stays in entry.raw and is not handed to readers.
    entry.value.type = RegType::Other;
    return true;
  }
  return false;
}

int RegistryDocument::FindLastSection(const std::string& keyPath) const {
  // The test runs before the decrement, so the unsigned index goes from size - 1 down to 0 without
  // wrapping.
  for (size_t i = m_entries.size(); i-- > 0;)
    if (m_entries[i].kind == Kind::Section && EqualsNoCase(m_entries[i].section, keyPath))
      return static_cast<int>(i);
  return -1;
}

int RegistryDocument::FindLastValue(const std::string& keyPath, const std::string& name) const {
  for (size_t i = m_entries.size(); i-- > 0;) {
    const Entry& e = m_entries[i];
    // Compares the section stored in each value, so a key spread over several sections is searched
    // as one.
    if (e.kind == Kind::Value && EqualsNoCase(e.section, keyPath) && EqualsNoCase(e.name, name))
      return static_cast<int>(i);
  }
  return -1;
}

bool RegistryDocument::HasKey(const std::string& keyPath) const {
  // A key also exists when only a subkey is listed: [A\B] proves A. The added backslash keeps [AB]
  // from doing so.
  std::string childPrefix = keyPath + "\\";
  for (const Entry& e : m_entries) {
    if (e.kind != Kind::Section) continue;
    if (EqualsNoCase(e.section, keyPath)) return true;
    if (e.section.size() > childPrefix.size() &&
        EqualsNoCase(e.section.substr(0, childPrefix.size()), childPrefix))
      return true;
  }
  return false;
}

int RegistryDocument::Query(const std::string& keyPath, const std::string& name, RegValue& value) const {
  int index = FindLastValue(keyPath, name);
  // `value` is left untouched when nothing is found.
  if (index < 0 || m_entries[index].value.type == RegType::None) return kRegNotFound;
  value = m_entries[index].value;
  return kRegOk;
}

void RegistryDocument::EnsureEndsWithLineEnd() {
  if (m_entries.empty()) return;
  std::string& raw = m_entries.back().raw;
  // A lone "\r" is no line end for the parser: complete it rather than add
  // another, or the next line would read as "\r" and spoil the file.
  if (!raw.empty() && raw.back() == '\r') raw += '\n';
  else if (raw.empty() || raw.back() != '\n') raw += m_lineEnd;
}

void RegistryDocument::AddKey(const std::string& keyPath) {
  if (FindLastSection(keyPath) >= 0) return;
  // After this there is at least a header, which the calls to back() below rely on.
  if (m_entries.empty()) InitEmpty();
  EnsureEndsWithLineEnd();
  // Sets the new section off with an empty line, unless a blank or comment line already ends the
  // file.
  if (m_entries.back().kind != Kind::Blank) {
    Entry blank;
    blank.raw = m_lineEnd;
    m_entries.push_back(blank);
  }
  Entry section;
  section.kind = Kind::Section;
  section.section = keyPath;
  section.raw = "[" + keyPath + "]" + m_lineEnd;
  m_entries.push_back(section);
}

// The counterpart of ParseValueLine: an empty name becomes @, and the number 31 becomes
// dword:0000001f, which with its null fits the 16 bytes.
std::string RegistryDocument::FormatValueLine(const std::string& name, const RegValue& value) const {
  std::string line = name.empty() ? std::string("@") : Quote(name);
  line += "=";
  if (value.type == RegType::Dword) {
    char digits[16];
    std::snprintf(digits, sizeof(digits), "dword:%08x", static_cast<unsigned>(value.dword));
    line += digits;
  } else {
    line += Quote(value.text);
  }
  return line + m_lineEnd;
}

int RegistryDocument::SetValue(const std::string& keyPath, const std::string& name, const RegValue& value) {
  if (value.type != RegType::Dword && value.type != RegType::String) return kRegInvalidParameter;
  // One entry is one line in this format: texts with line breaks cannot be stored.
  if (name.find_first_of("\r\n") != std::string::npos ||
      (value.type == RegType::String && value.text.find_first_of("\r\n") != std::string::npos))
    return kRegInvalidParameter;

  Entry entry;
  entry.kind = Kind::Value;
  entry.section = keyPath;
  entry.name = name;
  entry.value = value;
  entry.raw = FormatValueLine(name, value);

  // Replaces the occurrence that Query reads; earlier duplicates stay as they are. A deletion line
  // is found too and becomes a real value, and a continued value shrinks to one line.
  int existing = FindLastValue(keyPath, name);
  if (existing >= 0) {
    m_entries[existing] = entry;
    return kRegOk;
  }
  AddKey(keyPath);
  // Insert behind the last value of the key's last section (or its header).
  size_t sectionAt = static_cast<size_t>(FindLastSection(keyPath));
  // AddKey has made sure that a section exists, so the index is not -1. With the section at 2, a
  // value at 3, a blank at 4 and the next section at 5, `at` becomes 4: the new line joins the
  // values and the blank stays behind it.
  size_t at = sectionAt + 1;
  for (size_t i = sectionAt + 1; i < m_entries.size() && m_entries[i].kind != Kind::Section; ++i)
    if (m_entries[i].kind == Kind::Value) at = i + 1;
  // Only the file's last entry can lack a line end; without this the new value would run on in the
  // same line.
  if (at == m_entries.size()) EnsureEndsWithLineEnd();
  m_entries.insert(m_entries.begin() + static_cast<long>(at), entry);
  return kRegOk;
}

std::string RegistryDocument::Serialize() const {
  std::string text;
  for (const Entry& e : m_entries) text += e.raw;
  return text;
}

}  // namespace platform
