/*
 * Counts what happens to one day at a time and keeps each ended day for the log. BeginDay replaces
 * the whole record and starts the clock, so anything noted before it is lost. The Note calls then
 * add to the day in work, and EndDay sets its outcome and appends it to the list.
 */
#include "recovery/store/RunSummary.h"

#include <algorithm>

#include "recovery/common/RecoverLog.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

void CRunSummary::BeginDay(int day) {
  m_day = DaySummary();
  m_day.day = day;
  m_recordings.clear();
  m_start = std::chrono::steady_clock::now();
}

// Counts by the code at the very start of the message, so changing a code in the logged text
// silently stops its count.
void CRunSummary::NoteMessage(const std::string& message) {
  if (StartsWith(message, "{1017}")) ++m_day.repaired;
  if (StartsWith(message, "{1015}")) ++m_day.united;
  if (StartsWith(message, "{3007}")) ++m_day.keptUnreadable;
}

// A failed removal leaves the file in place, so done is tested first; only then does the
// destination tell a move from a deletion.
void CRunSummary::NoteDisposal(const DisposalEvent& event) {
  if (!event.done) ++m_day.keptUnreadable;
  else if (event.destination.empty()) ++m_day.deleted;
  else ++m_day.quarantined;
}

void CRunSummary::NoteRowsWritten(const std::vector<_struct_cnt_info>& rows) {
  m_day.minuteRows += static_cast<int>(rows.size());
  for (const _struct_cnt_info& row : rows) {
    // Camera and id together identify a recording: rows (1,A), (1,A), (2,A) add three minute rows
    // but two recordings. The list lasts until BeginDay, so a recording spread over several calls
    // counts once.
    const std::pair<int, std::string> recording{row.cam_id, row.rec_id};
    if (std::find(m_recordings.begin(), m_recordings.end(), recording) == m_recordings.end())
      m_recordings.push_back(recording);
  }
}

void CRunSummary::EndDay(DaySummaryOutcome outcome) {
  m_day.outcome = outcome;
  // A day whose index was not swapped in wrote nothing that stays.
  if (outcome == DaySummaryOutcome::Rebuilt || outcome == DaySummaryOutcome::Guarded) {
    m_day.recordings = static_cast<int>(m_recordings.size());
  } else {
    m_day.recordings = 0;
    m_day.minuteRows = 0;
  }
  m_day.milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start)
          .count();
  m_days.push_back(m_day);
}

const char* OutcomeWord(DaySummaryOutcome outcome) {
  switch (outcome) {
    case DaySummaryOutcome::Rebuilt: return "rebuilt";
    case DaySummaryOutcome::Guarded: return "guarded";
    case DaySummaryOutcome::Failed: return "failed";
    case DaySummaryOutcome::Cancelled: return "cancelled";
  }
  return "failed";
}

void LogRunSummary(const std::vector<DaySummary>& days, CRecoverLog& log) {
  for (const DaySummary& day : days)
    log.WriteLog("RecoverProcess", __LINE__, 1, kLogInf, -1, -1,
                 "{1041}Summary [date:%d][outcome:%s][read:%d][repaired:%d][united:%d][deleted:%d]"
                 "[quarantined:%d][kept_unreadable:%d][recordings:%d][minute_rows:%d][ms:%lld]",
                 day.day, OutcomeWord(day.outcome), day.filesRead, day.repaired, day.united, day.deleted,
                 day.quarantined, day.keptUnreadable, day.recordings, day.minuteRows,
                 static_cast<long long>(day.milliseconds));
}
