#pragma once
// How the day list shows a recording day (the days themselves come from
// ListDays of the store).
#include <string>
#include <vector>

// Column 0: "%4d/%2d/%2d" of year, month and day (5 January 2024 is "2024/ 1/ 5").
std::string FormatDayDate(int day);
// Column 1: "%d %%".
std::string FormatProgressText(int progress);
// Reads a column-0 text back: year from the start, month from the sixth and
// day from the ninth character (leading blanks skipped); missing parts count 0.
int DayFromDateText(const std::string& text);
