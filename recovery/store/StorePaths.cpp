// The recording store's folder tree: paths into it and listings of it.
#include "recovery/store/StorePaths.h"

#include <algorithm>

#include "platform/FileSystem.h"
#include "platform/FolderSearch.h"
#include "platform/ProgramPath.h"
#include "recovery/common/Config.h"
#include "recovery/common/RecoverLog.h"
#include "recovery/common/StartOptions.h"

namespace {

// "tav_" and eight digits: 4 + 8 = 12, with the date starting at index 4.
constexpr size_t kDayFolderLength = 12;
constexpr size_t kDayDigitsAt = 4;

std::string Child(const std::string& folder, const std::string& name) {
  return folder + platform::kPathSeparator + name;
}

// Folds only A to Z; other bytes, such as those of UTF-8 letters, must match exactly.
bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Appends a separator and the digits of `value` (not negative), zero-padded
// to `width` as "%0*d" writes them.
void AppendNumberedChild(std::string& path, const char* prefix, int value, int width) {
  char digits[16];
  int count = 0;
  // Digits come out last first, so they are appended backwards below: 7 at width 5 is stored as
  // 7,0,0,0,0 and written "00007". A value wider than `width` keeps all its digits; an int has at
  // most ten, so 16 places suffice.
  for (unsigned rest = static_cast<unsigned>(value); rest != 0 || count < width; rest /= 10)
    digits[count++] = static_cast<char>('0' + rest % 10);
  path += platform::kPathSeparator;
  path += prefix;
  while (count > 0) path += digits[--count];
}

}  // namespace

// Put together piece by piece: the run makes a path for every file it reads.
std::string MakeStorePath(const std::string& root, int day, int camera, int hour, int minute,
                          const std::string& recordingId) {
  // The first negative part ends the path at the folder above it: day 20240105, camera 3 and hour
  // -1 give root/tav_20240105/00003.
  if (day < 0) return root;
  std::string path;
  // The fixed parts take 13 + 6 + 3 + 3 + 1 + 4 = 30 characters at their normal widths; 36 leaves
  // a little room for a wider number.
  path.reserve(root.size() + 36 + recordingId.size());
  path.append(root);
  AppendNumberedChild(path, "tav_", day, 8);
  if (camera < 0) return path;
  AppendNumberedChild(path, "", camera, 5);
  if (hour < 0) return path;
  AppendNumberedChild(path, "", hour, 2);
  // A file name needs both minute and recording id; lacking either, the result is the hour folder.
  if (minute < 0 || recordingId.empty()) return path;
  AppendNumberedChild(path, "", minute, 2);
  path += '_';
  path += recordingId;
  path += ".tav";
  return path;
}

// Names starting with a dot are dropped only after the test for an empty search, so a folder with
// nothing but such names returns 0 and an empty list, not -1.
int ListFolder(const std::string& folder, const std::string& pattern, std::vector<std::string>& names) {
  names.clear();
  std::vector<platform::FolderEntry> entries;
  if (!platform::SearchFolder(folder, pattern.empty() ? "*" : pattern, entries) || entries.empty()) return -1;
  for (const platform::FolderEntry& entry : entries)
    if (!entry.name.empty() && entry.name[0] != '.') names.push_back(entry.name);
  return 0;
}

int GetNumericFolderList(const std::string& folder, const std::string& pattern, std::vector<int>& numbers) {
  numbers.clear();
  std::vector<std::string> names;
  if (ListFolder(folder, pattern, names) != 0) return -1;
  InsertFolderNumbers(names, numbers);
  return 0;
}

void InsertFolderNumbers(const std::vector<std::string>& names, std::vector<int>& numbers) {
  for (const std::string& name : names) {
    if (!IsDigitString(name)) continue;
    int number = DigitStringToInt(name);
    // Equal numbers are kept, not merged: the names "7" and "007" put 7 in the list twice.
    numbers.insert(std::lower_bound(numbers.begin(), numbers.end(), number), number);
  }
}

bool DayOfFolderName(const std::string& name, int& day) {
  // The length is tested first, which keeps substr within the name. The first four characters are
  // not looked at here; ListDays and ListDayFolders settle them through the search pattern. `day`
  // stays untouched on false.
  if (name.size() != kDayFolderLength || !IsDigitString(name.substr(kDayDigitsAt))) return false;
  day = DigitStringToInt(name.substr(kDayDigitsAt));
  return true;
}

std::vector<int> DaysFromFolderNames(const std::vector<std::string>& names) {
  std::vector<int> days;
  for (const std::string& name : names) {
    int day = 0;
    if (DayOfFolderName(name, day)) days.insert(std::lower_bound(days.begin(), days.end(), day), day);
  }
  return days;
}

// Returns 0 with an empty list when entries match the pattern but none ends in eight digits.
int ListDays(const std::string& folder, std::vector<int>& days) {
  days.clear();
  std::vector<std::string> names;
  if (ListFolder(folder, kDayFolderPattern, names) != 0) return -1;
  days = DaysFromFolderNames(names);
  return 0;
}

void ListDayFolders(const std::string& folder, std::vector<std::string>& days) {
  days.clear();
  std::vector<std::string> names;
  if (ListFolder(folder, kDayFolderPattern, names) != 0) return;
  int day = 0;
  for (const std::string& name : names)
    if (DayOfFolderName(name, day)) days.push_back(name);
}

bool HasDayDatabase(const std::string& folder) {
  std::vector<std::string> days;
  ListDayFolders(folder, days);
  if (days.empty()) return false;
  // With the same prefix and eight digits each, the greatest name as text is also the latest day.
  // Only that day is checked, for example tav_20240105/20240105.db; an older day's database does
  // not count.
  const std::string& latest = *std::max_element(days.begin(), days.end());
  return platform::IsRegularFile(Child(Child(folder, latest), latest.substr(kDayDigitsAt) + ".db"));
}

bool IsConfiguredSaveFolder(const std::string& folder) {
  if (EqualsNoCase(folder, get_config_value("MAIN", "SaveFolder", ""))) return true;
  std::vector<std::string> cameras;
  get_camera_sections(cameras);
  for (const std::string& section : cameras)
    if (EqualsNoCase(folder, get_config_value(section, "CamSaveFolder", ""))) return true;
  return false;
}

std::string MakeIndexRootIn(const std::string& toolFolder, const std::string& saveFolder,
                            platform::PathStyle style) {
  if (style == platform::PathStyle::Windows) {
    std::string root = toolFolder + "index\\";
    if (!saveFolder.empty()) root += saveFolder[0];
    // Skips index 1, the drive's colon; a bare "D:" adds only the letter.
    if (saveFolder.size() > 2) root += saveFolder.substr(2);
    return root;
  }
  std::string root = toolFolder + "index";
  // A relative save folder gets the separator it lacks, so "srv/rec" also ends up below index/ and
  // does not run into the word.
  if (saveFolder.empty() || saveFolder[0] != '/') root += '/';
  return root + saveFolder;
}

std::string MakeIndexRoot(const std::string& saveFolder) {
  return MakeIndexRootIn(platform::GetModuleFolder(), saveFolder, platform::kPathStyle);
}

// Auto mode settles on the index tree without looking at the disk. Otherwise an existing database
// decides, the save folder's own before the index tree's; with neither, a configured save folder
// gets the index tree and any other folder holds its index itself.
std::string ChooseIndexRoot(const std::string& saveFolder) {
  if (g_bAutoMode) return MakeIndexRoot(saveFolder);
  if (HasDayDatabase(saveFolder)) return saveFolder;
  std::string indexRoot = MakeIndexRoot(saveFolder);
  if (HasDayDatabase(indexRoot)) return indexRoot;
  if (IsConfiguredSaveFolder(saveFolder)) return indexRoot;
  return saveFolder;
}
