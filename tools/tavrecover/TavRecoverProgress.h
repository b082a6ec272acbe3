#pragma once
// Shows the days of a running recovery on a terminal: one live line that is
// rewritten in place, or plain lines when the output is not a terminal.
#include <map>
#include <ostream>
#include <string>

#include "recovery/store/ItemInfo.h"

namespace tavrecover {

class ProgressReporter {
 public:
  ProgressReporter(std::ostream& out, bool liveLine) : m_out(out), m_liveLine(liveLine) {}

  // Called with each polled record; writes when the record has changed.
  // Plain lines are written for a new status text and for each further
  // tenth of the progress, so that a long day does not flood a log file.
  void Update(const _struct_item_info& item);
  // Writes a message on a line of its own.
  void Note(const std::string& text);
  // Ends the live line.
  void Finish();

 private:
  struct Seen {
    int progress = -1;
    std::string text;
  };
  void WriteLine(const _struct_item_info& item);

  std::ostream& m_out;
  bool m_liveLine;
  bool m_lineOpen = false;
  std::map<int, Seen> m_seen;
};

// How a day of the run ended, one word each on its final line.
enum class DayOutcome { Rebuilt, NotDone, Failed };

// "20240105  45% Reading camera 3"
std::string ProgressLine(const _struct_item_info& item);
// "20240105  rebuilt", "20240105  not done", "20240105  failed: DETAIL"
std::string FinalLine(int day, DayOutcome outcome, const std::string& detail = {});

}  // namespace tavrecover
