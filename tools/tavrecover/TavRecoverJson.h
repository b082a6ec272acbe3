#pragma once
// The few pieces of JSON that tavrecover writes (--json FILE): a quoted
// text, and the file itself, written whole through a temporary file.
#include <string>
#include <vector>

#include "recovery/store/RunSummary.h"

namespace tavrecover {

// `text` as a JSON string, quotes included; bytes below 0x20 as \u00XX.
std::string JsonText(const std::string& text);

// The object of one day's summary: {"day":20240101,"outcome":"rebuilt",...}.
std::string DaySummaryJson(const DaySummary& day);

// {"days":[...]} of a run's summary.
std::string RunSummaryJson(const std::vector<DaySummary>& days);

// Writes `json` to `path` (a temporary file beside it, flushed and renamed);
// false when that failed and nothing was written.
bool WriteJsonFile(const std::string& path, const std::string& json);

// The summary table on the terminal: a heading and one line per day.
std::string SummaryTable(const std::vector<DaySummary>& days);

}  // namespace tavrecover
