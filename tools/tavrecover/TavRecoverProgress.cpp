/*
 * Formats the status of recovery days and writes it to a stream. Each polled record is compared
 * with the last one seen for its day, so a repeated poll writes nothing. A live line stays open
 * until Finish erases it, which Note calls before it writes.
 */
#include "tools/tavrecover/TavRecoverProgress.h"

#include <cstdio>

namespace tavrecover {

std::string ProgressLine(const _struct_item_info& item) {
  char head[32];
  std::snprintf(head, sizeof(head), "%08d %3d%% ", item.nDay, item.nProgress);
  return head + item.strText;
}

std::string FinalLine(int day, DayOutcome outcome, const std::string& detail) {
  char head[16];
  std::snprintf(head, sizeof(head), "%08d  ", day);
  switch (outcome) {
    case DayOutcome::Rebuilt: return std::string(head) + "rebuilt";
    case DayOutcome::NotDone: return std::string(head) + "not done";
    case DayOutcome::Failed: break;
  }
  return std::string(head) + "failed" + (detail.empty() ? "" : ": " + detail);
}

void ProgressReporter::Update(const _struct_item_info& item) {
  Seen& seen = m_seen[item.nDay];
  if (seen.progress == item.nProgress && seen.text == item.strText) return;
  const bool newText = seen.text != item.strText;
  // Integer division gives the tenth: 45 to 47 stays in tenth 4, 47 to 50 enters tenth 5.
  const bool newTenth = seen.progress / 10 != item.nProgress / 10 || item.nProgress == 100;
  seen.progress = item.nProgress;
  seen.text = item.strText;
  if (m_liveLine || newText || newTenth) WriteLine(item);
}

void ProgressReporter::WriteLine(const _struct_item_info& item) {
  if (m_liveLine) {
    // Erasing to the end of the line removes the tail of a longer earlier text.
    m_out << "\r\033[K" << ProgressLine(item) << std::flush;
    m_lineOpen = true;
  } else {
    m_out << ProgressLine(item) << '\n' << std::flush;
  }
}

void ProgressReporter::Note(const std::string& text) {
  Finish();
  m_out << text << '\n' << std::flush;
}

void ProgressReporter::Finish() {
  if (!m_lineOpen) return;
  m_out << "\r\033[K" << std::flush;
  m_lineOpen = false;
}

}  // namespace tavrecover
