/*
 * Keeps the profile as one string plus a table of lines that holds offsets into it. Split builds
 * the table, FindSection and FindKey search it by name, and Find cuts the value out of the string.
 * Set edits the string and then splits again, because an edit shifts the offsets behind it. Names
 * match without regard to ASCII case or outer blanks, and the first match wins.
 */
#include "platform/ProfileText.h"

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// Narrows [begin, end) of `text` past blanks on both sides.
void TrimRange(const std::string& text, size_t& begin, size_t& end) {
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
}

std::string TrimBlanks(const std::string& text) {
  size_t begin = 0, end = text.size();
  TrimRange(text, begin, end);
  return text.substr(begin, end - begin);
}

}  // namespace

ProfileText::ProfileText(std::string text) : m_text(std::move(text)) {
  size_t newline = m_text.find('\n');
  // The first line end found sets the style of added lines; a text without one keeps the default
  // "\r\n".
  if (newline != std::string::npos) m_lineEnd = (newline > 0 && m_text[newline - 1] == '\r') ? "\r\n" : "\n";
  Split();
}

void ProfileText::Split() {
  m_lines.clear();
  size_t begin = 0;
  while (begin < m_text.size()) {
    Line line;
    line.begin = begin;
    size_t newline = m_text.find('\n', begin);
    line.next = newline == std::string::npos ? m_text.size() : newline + 1;
    line.end = newline == std::string::npos ? m_text.size() : newline;
    // Also drops a lone "\r" at the end of the text. `next` then lies one past `end` with no "\n"
    // between, a case Set has to tell apart.
    if (line.end > begin && m_text[line.end - 1] == '\r') --line.end;

    size_t b = line.begin, e = line.end;
    TrimRange(m_text, b, e);
    if (b < e && m_text[b] == '[') {
      size_t close = m_text.find(']', b);
      // The search for "]" can run into later lines, so a hit counts only before `e`. An unclosed
      // header takes the rest of its line as its name.
      size_t nameEnd = (close != std::string::npos && close < e) ? close : e;
      line.isSection = true;
      line.name = TrimBlanks(m_text.substr(b + 1, nameEnd - b - 1));
    } else {
      // The first "=" divides the line, so "a=b=c" has the value "b=c". A line without one keeps
      // an empty name, which FindKey passes over.
      size_t equals = m_text.find('=', b);
      if (equals != std::string::npos && equals < e) {
        line.name = TrimBlanks(m_text.substr(b, equals - b));
        line.valueBegin = equals + 1;
        line.valueEnd = e;
      }
    }
    m_lines.push_back(line);
    begin = line.next;
  }
}

int ProfileText::FindSection(const std::string& section) const {
  std::string wanted = TrimBlanks(section);
  for (size_t i = 0; i < m_lines.size(); ++i)
    if (m_lines[i].isSection && EqualsNoCase(m_lines[i].name, wanted)) return static_cast<int>(i);
  return -1;
}

int ProfileText::FindKey(int sectionLine, const std::string& key) const {
  std::string wanted = TrimBlanks(key);
  // Stops at the next header, so keys under a second section of the same name are not found.
  for (size_t i = static_cast<size_t>(sectionLine) + 1; i < m_lines.size() && !m_lines[i].isSection; ++i)
    if (!m_lines[i].name.empty() && EqualsNoCase(m_lines[i].name, wanted)) return static_cast<int>(i);
  return -1;
}

bool ProfileText::Find(const std::string& section, const std::string& key, std::string& value) const {
  int sectionLine = FindSection(section);
  if (sectionLine < 0) return false;
  int keyLine = FindKey(sectionLine, key);
  if (keyLine < 0) return false;
  const Line& line = m_lines[keyLine];
  size_t b = line.valueBegin, e = line.valueEnd;
  TrimRange(m_text, b, e);
  // The length test keeps a single quote character from counting as its own partner. Blanks inside
  // the quotes stay, since trimming came first.
  if (e - b >= 2 && (m_text[b] == '"' || m_text[b] == '\'') && m_text[e - 1] == m_text[b]) {
    ++b;
    --e;
  }
  value = m_text.substr(b, e - b);
  size_t zero = value.find('\0');
  if (zero != std::string::npos) value.resize(zero);
  return true;
}

void ProfileText::Set(const std::string& section, const std::string& key, const std::string& value) {
  std::string keyLine = TrimBlanks(key) + "=" + value;
  int sectionLine = FindSection(section);
  if (sectionLine < 0) {
    // A lone "\r" at the end is no line end for Split: complete it, or the
    // new section would join the last line.
    if (!m_text.empty() && m_text.back() != '\n') m_text += m_text.back() == '\r' ? "\n" : m_lineEnd;
    m_text += "[" + TrimBlanks(section) + "]" + m_lineEnd + keyLine + m_lineEnd;
  } else if (int found = FindKey(sectionLine, key); found >= 0) {
    const Line& line = m_lines[found];
    // Replaces only up to `end`, so the line keeps its own line end.
    m_text.replace(line.begin, line.end - line.begin, keyLine);
  } else {
    // Behind the section's last line that is not blank.
    size_t last = static_cast<size_t>(sectionLine);
    // Starts from the header, so a section without keys gets the new one right below it. Blank
    // lines before the next section stay behind the new key.
    for (size_t i = last + 1; i < m_lines.size() && !m_lines[i].isSection; ++i) {
      size_t b = m_lines[i].begin, e = m_lines[i].end;
      TrimRange(m_text, b, e);
      if (b < e) last = i;
    }
    const Line& after = m_lines[last];
    if (after.next == after.end) {  // the last line of the text has no line end
      // The line end goes in front here, and the text still ends without one.
      m_text.insert(after.next, m_lineEnd + keyLine);
    } else if (m_text[after.next - 1] != '\n') {  // it ends in a lone "\r"
      // The added "\n" turns the lone "\r" into a full line end.
      m_text.insert(after.next, "\n" + keyLine);
    } else {
      m_text.insert(after.next, keyLine + m_lineEnd);
    }
  }
  Split();
}

}  // namespace platform
