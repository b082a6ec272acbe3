#pragma once
// What a run did to each day, counted while it works: the table tavrecover
// prints and Rebuild4 writes to its log at the end of a pass.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "recovery/common/IdxRecords.h"
#include "recovery/store/FileDisposal.h"

class CRecoverLog;

// Guarded: the index was rebuilt, but the guard kept unreadable files.
enum class DaySummaryOutcome { Rebuilt, Guarded, Failed, Cancelled };

struct DaySummary {
  int day = 0;
  int filesRead = 0;       // recording files listed for reading
  int repaired = 0;        // files repaired ({1017})
  int united = 0;          // extended files united with their base ({1015})
  int deleted = 0;         // files deleted
  int quarantined = 0;     // files moved into the quarantine
  int keptUnreadable = 0;  // unreadable files left in place (failed file step, guard, failed removal)
  int recordings = 0;      // recordings of the rows written
  int minuteRows = 0;      // minute rows written
  int64_t milliseconds = 0;
  DaySummaryOutcome outcome = DaySummaryOutcome::Failed;
};

// Counts one day at a time.
class CRunSummary {
 public:
  void BeginDay(int day);
  // A message the run logged; repairs and unites are counted from them.
  void NoteMessage(const std::string& message);
  void NoteDisposal(const DisposalEvent& event);
  void NoteFilesListed(size_t count) { m_day.filesRead += static_cast<int>(count); }
  void NoteKeptUnreadable(size_t count) { m_day.keptUnreadable += static_cast<int>(count); }
  void NoteRowsWritten(const std::vector<_struct_cnt_info>& rows);
  // Ends the day begun last; the rows count only when its index was written.
  void EndDay(DaySummaryOutcome outcome);

  const std::vector<DaySummary>& Days() const { return m_days; }

 private:
  DaySummary m_day;
  std::vector<std::pair<int, std::string>> m_recordings;  // camera and recording id
  std::chrono::steady_clock::time_point m_start;
  std::vector<DaySummary> m_days;
};

// One log line per day, "{1041}Summary [date:%d][read:%d]...".
void LogRunSummary(const std::vector<DaySummary>& days, CRecoverLog& log);

// The word of an outcome: "rebuilt", "guarded", "failed", "cancelled".
const char* OutcomeWord(DaySummaryOutcome outcome);
