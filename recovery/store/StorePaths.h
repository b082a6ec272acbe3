#pragma once
// Paths into the recording store and listings of its folders.
#include <string>
#include <vector>

#include "platform/PathSeparator.h"

std::string MakeStorePath(const std::string& root, int day, int camera, int hour, int minute,
                          const std::string& recordingId);
// 0, or -1 when the search finds no first entry (missing folder, nothing matches).
int ListFolder(const std::string& folder, const std::string& pattern, std::vector<std::string>& names);
int GetNumericFolderList(const std::string& folder, const std::string& pattern, std::vector<int>& numbers);
// Inserts the value of every all-digit name into `numbers`, kept ascending;
// other names are skipped.
void InsertFolderNumbers(const std::vector<std::string>& names, std::vector<int>& numbers);
// Pattern of a day folder's name ("tav_YYYYMMDD") inside a save folder.
inline constexpr const char* kDayFolderPattern = "tav_????????";
// The day of a day folder's name; false for any other name.
bool DayOfFolderName(const std::string& name, int& day);
// The days of the listed names that are day folders, ascending (each goes
// before the first that is greater or equal).
std::vector<int> DaysFromFolderNames(const std::vector<std::string>& names);
// The days of the day folders of `folder`, ascending: the day list of the
// dialog and of tavrecover. -1 when the search finds no entry at all.
int ListDays(const std::string& folder, std::vector<int>& days);
// The names of the day folders of `folder`, in the search's order.
void ListDayFolders(const std::string& folder, std::vector<std::string>& days);
bool HasDayDatabase(const std::string& folder);
bool IsConfiguredSaveFolder(const std::string& folder);
std::string MakeIndexRoot(const std::string& saveFolder);
std::string ChooseIndexRoot(const std::string& saveFolder);

// The index tree of a save folder below `toolFolder` (ending in its separator)
// for paths of the given style: POSIX keeps the whole absolute save folder
// (/opt/tav/ + /srv/rec -> /opt/tav/index/srv/rec), Windows drops the drive's
// colon (C:\Tool\ + D:\Rec -> C:\Tool\index\D\Rec).
std::string MakeIndexRootIn(const std::string& toolFolder, const std::string& saveFolder,
                            platform::PathStyle style);
