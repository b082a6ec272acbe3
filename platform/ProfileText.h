#pragma once
// The text of a profile file as lines, with the lookups and the single-key
// change of the profile functions. Works on bytes; every byte outside the
// changed line stays as it was.
#include <string>
#include <vector>

namespace platform {

class ProfileText {
 public:
  explicit ProfileText(std::string text);

  // The value of the first matching key of the first matching section;
  // false when absent. Blanks around it and one pair of enclosing quotes
  // are dropped; the value ends at a zero byte.
  bool Find(const std::string& section, const std::string& key, std::string& value) const;

  // Replaces the first matching key line or adds the key at the end of the
  // section (adding the section at the end of the text when missing).
  void Set(const std::string& section, const std::string& key, const std::string& value);

  const std::string& text() const { return m_text; }

 private:
  struct Line {
    size_t begin = 0;  // first byte
    size_t end = 0;    // behind the last byte before the line end
    size_t next = 0;   // first byte of the next line
    bool isSection = false;
    std::string name;                     // section name, or key of a key line ("" otherwise)
    size_t valueBegin = 0, valueEnd = 0;  // raw value bytes of a key line
  };

  void Split();
  // Index of the first section line with that name, or -1.
  int FindSection(const std::string& section) const;
  // Index of the first key line in the section starting after `sectionLine`, or -1.
  int FindKey(int sectionLine, const std::string& key) const;

  std::string m_text;
  std::string m_lineEnd = "\r\n";
  std::vector<Line> m_lines;
};

}  // namespace platform
