#pragma once
// A registry export file ("Windows Registry Editor Version 5.00") held as its
// entries, each with its original bytes, so that one value can be changed and
// everything else written back exactly as it was.
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace platform {

class RegistryDocument {
 public:
  // Parses `text` as far as it is well-formed. False when something could
  // not be understood; the entries before that point stay readable.
  bool Parse(const std::string& text);
  // True when the whole text was understood; only then may it be rewritten.
  bool IsComplete() const { return m_complete; }

  // A fresh file holding only the header line.
  void InitEmpty();

  // keyPath is the full key, e.g. "HKEY_CURRENT_USER\SOFTWARE\Korvane\TAV4";
  // key paths and value names compare without regard to ASCII case.
  bool HasKey(const std::string& keyPath) const;
  int Query(const std::string& keyPath, const std::string& name, RegValue& value) const;

  // Adds the key section at the end when missing.
  void AddKey(const std::string& keyPath);
  // Replaces the value or adds it to the key (adding the key when missing).
  // Only Dword and String values can be written.
  int SetValue(const std::string& keyPath, const std::string& name, const RegValue& value);

  std::string Serialize() const;

 private:
  enum class Kind { Header, Blank, Section, Value };
  struct Entry {
    Kind kind = Kind::Blank;
    std::string raw;      // the entry's bytes including its line end(s)
    std::string section;  // Section and Value entries: the key path
    std::string name;     // Value entries: the value name ("" for @)
    RegValue value;
  };

  bool ParseValueLine(const std::string& logical, Entry& entry) const;
  int FindLastSection(const std::string& keyPath) const;
  int FindLastValue(const std::string& keyPath, const std::string& name) const;
  std::string FormatValueLine(const std::string& name, const RegValue& value) const;
  void EnsureEndsWithLineEnd();

  std::vector<Entry> m_entries;
  std::string m_lineEnd = "\r\n";
  bool m_complete = false;
};

}  // namespace platform
