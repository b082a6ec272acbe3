/*
 * Formats a file's version record as text, reading the record first and giving up with an empty
 * string if that fails.
 */
#include "recovery/app/FileVersion.h"

#include <cstdio>

#include "platform/LanguageLibraryVersion.h"

std::string GetFileVersionText(const std::string& path) {
  platform::FileVersionRecord record;
  if (!platform::ReadFileVersionRecord(path, record)) return {};
  std::string suffix;
  if (record.hasTranslation && !record.privateBuild.empty()) suffix = "(" + record.privateBuild + ")";
  char numbers[32];
  std::snprintf(numbers, sizeof(numbers), "%u.%u.%u.%u", unsigned{record.version[0]},
                unsigned{record.version[1]}, unsigned{record.version[2]}, unsigned{record.version[3]});
  return numbers + suffix;
}
