#pragma once
// The recording days of a folder as the day list shows them.
#include <string>
#include <vector>

// Pattern of a day folder's name inside the folder to recover.
inline constexpr const char* kDayFolderPattern = "tav_????????";

// Day numbers of the listed names whose last eight characters are digits, in
// ascending order (each goes before the first that is greater or equal).
std::vector<int> DaysFromFolderNames(const std::vector<std::string>& names);

// Column 0: "%4d/%2d/%2d" of year, month and day (5 January 2024 is "2024/ 1/ 5").
std::string FormatDayDate(int day);
// Column 1: "%d %%".
std::string FormatProgressText(int progress);
// Reads a column-0 text back: year from the start, month from the sixth and
// day from the ninth character (leading blanks skipped); missing parts count 0.
int DayFromDateText(const std::string& text);
