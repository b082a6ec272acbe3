#pragma once
// Paths into the recording store and listings of its folders.
#include <string>
#include <vector>

std::string MakeStorePath(const std::string& root, int day, int camera, int hour, int minute,
                          const std::string& recordingId);
int ListFolder(const std::string& folder, const std::string& pattern,
               std::vector<std::string>& names);
int GetNumericFolderList(const std::string& folder, const std::string& pattern,
                         std::vector<int>& numbers);
void ListDayFolders(const std::string& folder, std::vector<std::string>& days);
bool HasDayDatabase(const std::string& folder);
bool IsConfiguredSaveFolder(const std::string& folder);
std::string MakeIndexRoot(const std::string& saveFolder);
std::string ChooseIndexRoot(const std::string& saveFolder);
