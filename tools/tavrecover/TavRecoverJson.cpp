/*
 * Formats the day summaries of a run as JSON or as a text table, and writes JSON to a file.
 * RunSummaryJson joins the objects of DaySummaryJson, which quotes its one text through JsonText;
 * only WriteJsonFile touches the disk.
 */
#include "tools/tavrecover/TavRecoverJson.h"

#include <cstdio>

#include "platform/AtomicFile.h"

namespace tavrecover {

// Bytes from 0x80 up pass unchanged, so the text must already be UTF-8 for the result to be valid
// JSON.
std::string JsonText(const std::string& text) {
  std::string json = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

std::string DaySummaryJson(const DaySummary& day) {
  return "{\"day\":" + std::to_string(day.day) + ",\"outcome\":" + JsonText(OutcomeWord(day.outcome)) +
         ",\"files_read\":" + std::to_string(day.filesRead) +
         ",\"repaired\":" + std::to_string(day.repaired) + ",\"united\":" + std::to_string(day.united) +
         ",\"deleted\":" + std::to_string(day.deleted) +
         ",\"quarantined\":" + std::to_string(day.quarantined) +
         ",\"kept_unreadable\":" + std::to_string(day.keptUnreadable) +
         ",\"recordings\":" + std::to_string(day.recordings) +
         ",\"minute_rows\":" + std::to_string(day.minuteRows) +
         ",\"milliseconds\":" + std::to_string(day.milliseconds) + "}";
}

std::string RunSummaryJson(const std::vector<DaySummary>& days) {
  std::string json = "{\"days\":[";
  // The comma goes before each object but the first, so an empty run gives "days":[].
  for (size_t i = 0; i < days.size(); ++i) json += (i == 0 ? "" : ",") + DaySummaryJson(days[i]);
  return json + "]}\n";
}

bool WriteJsonFile(const std::string& path, const std::string& json) {
  return platform::ReplaceFileAtomically(path, json);
}

std::string SummaryTable(const std::vector<DaySummary>& days) {
  std::string table =
      "summary:\n  day       outcome    read repaired united deleted quarantined kept recordings minute_rows  "
      "seconds\n";
  char line[256];
  for (const DaySummary& day : days) {
    // The column widths match the heading above, so change both together. Time is shown in seconds
    // with one decimal: 1500 ms prints as 1.5.
    std::snprintf(line, sizeof(line), "  %-9d %-9s %5d %8d %6d %7d %11d %4d %10d %11d %8.1f\n", day.day,
                  OutcomeWord(day.outcome), day.filesRead, day.repaired, day.united, day.deleted,
                  day.quarantined, day.keptUnreadable, day.recordings, day.minuteRows,
                  static_cast<double>(day.milliseconds) / 1000.0);
    table += line;
  }
  return table;
}

}  // namespace tavrecover
