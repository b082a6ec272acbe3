/*
 * Finds out what a recovery run would change by letting it work on copies and comparing the result
 * with the originals. MakeReport copies the chosen days into a scratch folder, points the process
 * and the global config path there and starts the run, while RunNotes gathers its log messages and
 * disposal events by scratch path. CompareDayFiles then compares both trees, and the notes supply
 * the cause of each difference; the day's index databases are compared row by row. PrintReport and
 * ReportJson write the same DayReport list as text or JSON. The scratch folder must last until the
 * last comparison is done.
 */
#include "tools/tavrecover/TavRecoverReport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

#include "platform/FileSystem.h"
#include "platform/PathSeparator.h"
#include "platform/Utf8Path.h"
#include "recovery/common/Config.h"
#include "recovery/recfile/TavFile.h"
#include "recovery/recfile/TavTables.h"
#include "recovery/store/StorePaths.h"
#include "tools/tavrecover/TavRecoverJson.h"

namespace tavrecover {
namespace {

namespace fs = std::filesystem;
using platform::GenericUtf8Text;
using platform::Utf8Path;
using platform::Utf8Text;

// Every path of the program is UTF-8 text, also where std::filesystem takes
// one: a narrow text would be read in the system's code page on Windows.
// `path` relative to `folder`, with '/' between names.
std::string RelativeText(const std::string& path, const std::string& folder) {
  // Works on the text of the paths alone, so neither has to exist.
  // "/s/store/tav_20240105/00001/a.tav" relative to "/s/store" gives "tav_20240105/00001/a.tav",
  // the form in which the before and after trees are matched.
  return GenericUtf8Text(Utf8Path(path).lexically_relative(Utf8Path(folder)));
}
// `relative` (with '/') below `folder`, with the system's separators.
std::string PathBelow(const std::string& folder, const std::string& relative) {
  // The way back from RelativeText: make_preferred turns '/' into '\' on Windows and changes
  // nothing elsewhere.
  return platform::JoinPath(folder, Utf8Text(Utf8Path(relative).make_preferred()));
}

// The private folder of one report, removed with the object.
class ScratchFolder {
 public:
  // An empty path is the only sign of failure, so the owner must test Path() before using it.
  ScratchFolder() {
    if (!platform::MakePrivateTemporaryFolder("tavrecover-report-", m_path)) m_path.clear();
  }
  // The error_code form keeps a failed removal from throwing out of the destructor; what could not
  // be removed then stays on the disk. remove_all deletes links themselves, not what they point
  // to.
  ~ScratchFolder() {
    std::error_code ec;
    if (!m_path.empty()) fs::remove_all(Utf8Path(m_path), ec);
  }
  // A copy would remove the same folder a second time, perhaps while the other object still uses
  // it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// Copies the tree at `from` to `to` as the run would find it: folders,
// regular files (with their times) and links (as links); special files are
// left out, as the walk skips them. False with `error` when a step failed.
bool CopyTree(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code ec;
  // A folder that already exists is no error here, so `ec` is tested and not the return value.
  fs::create_directories(to, ec);
  if (ec) {
    error = "cannot make " + Utf8Text(to) + ": " + ec.message();
    return false;
  }
  // One `ec` serves the whole walk: a failed open or step ends the loop, and the test after it
  // tells that from a normal end.
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path target = to / it->path().filename();
    // symlink_status looks at the entry itself. With status() a link to a folder would be walked
    // as a folder, and a link to a parent could recurse without end.
    const fs::file_status status = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_directory(status)) {
      if (!CopyTree(it->path(), target, error)) return false;
    } else if (fs::is_regular_file(status)) {
      fs::copy_file(it->path(), target, ec);
      // copy_file does not promise to keep the modification time, so it is set afterwards; the run
      // then sees the same times as on the original.
      if (!ec) fs::last_write_time(target, fs::last_write_time(it->path(), ec), ec);
    } else if (fs::is_symlink(status)) {
      // Copies the link's target text as it stands, not the content behind it.
      fs::create_symlink(fs::read_symlink(it->path(), ec), target, ec);
    }
    if (ec) {
      error = "cannot copy " + Utf8Text(it->path()) + ": " + ec.message();
      return false;
    }
  }
  // Reached with `ec` set when the folder itself could not be opened or stepped through, or an
  // entry's status not read; failures to copy an entry have returned above with its name.
  if (ec) {
    error = "cannot read " + Utf8Text(from) + ": " + ec.message();
    return false;
  }
  return true;
}

// Copies the regular file `from` (when there is one) to `to`, making its folder.
bool CopyFileIfPresent(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code ec;
  // A missing file, a folder or a link all count as "not present", which is success: the caller
  // gets true and no file at `to`.
  if (!fs::is_regular_file(fs::symlink_status(from, ec))) return true;
  fs::create_directories(to.parent_path(), ec);
  // Without an overwrite option copy_file fails when `to` exists, so each target may be written
  // only once per report.
  if (!ec) fs::copy_file(from, to, ec);
  if (!ec) return true;
  error = "cannot copy " + Utf8Text(from) + ": " + ec.message();
  return false;
}

// The regular files below the camera folders of a day folder, by their path
// relative to the save folder ("tav_YYYYMMDD/00001/09/05_1234.tav").
std::set<std::string> RecordingFilesOf(const fs::path& saveFolder, const fs::path& dayFolder) {
  // The set is sorted by path, which gives the report a stable order, and a missing day folder
  // simply leaves it empty.
  std::set<std::string> files;
  std::error_code ec;
  for (fs::directory_iterator cam(dayFolder, ec), end; !ec && cam != end; cam.increment(ec)) {
    // Files directly in the day folder are passed over, so a database lying there never shows up
    // as a changed recording; its rows are compared separately.
    if (!fs::is_directory(cam->symlink_status(ec))) continue;
    for (fs::recursive_directory_iterator it(cam->path(), ec), last; !ec && it != last; it.increment(ec))
      if (fs::is_regular_file(it->symlink_status(ec)))
        files.insert(GenericUtf8Text(it->path().lexically_relative(saveFolder)));
  }
  return files;
}

// The bytes of the regular files below `folder` (links are not followed).
uintmax_t BytesBelow(const fs::path& folder) {
  // A folder that does not exist adds nothing and gives 0.
  uintmax_t bytes = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (fs::is_regular_file(it->symlink_status(ec))) bytes += it->file_size(ec);
  return bytes;
}

// file_size returns the largest uintmax_t on failure, which would wreck a sum, so a missing or
// unreadable file counts as 0 bytes.
uintmax_t FileBytes(const fs::path& file) {
  std::error_code ec;
  const uintmax_t bytes = fs::file_size(file, ec);
  return ec ? 0 : bytes;
}

// Lengths are compared first, both as a quick answer and because std::equal with three iterators
// relies on the second range being at least as long as the first. A file whose size cannot be read
// counts as different.
bool SameBytes(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec) return false;
  std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
  return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(second));
}

// The text between "[NAME:" and the end of the field in a log message.
std::string Field(const std::string& message, const std::string& name, bool lastField) {
  // The bracket is part of the search text, so looking for "path" does not stop at "[ext_path:".
  // From "{3003}[err:-2][path:/s/a.tav]" the field "err" gives "-2" and "path", read as the last
  // field, gives "/s/a.tav".
  const std::string open = "[" + name + ":";
  const size_t begin = message.find(open);
  if (begin == std::string::npos) return {};
  const size_t start = begin + open.size();
  // An inner field ends at the next "][", the last one at the final ']' of the message, so a path
  // in last place may itself contain brackets.
  const size_t end = lastField ? message.rfind(']') : message.find("][", start);
  return end == std::string::npos || end < start ? std::string() : message.substr(start, end - start);
}

// Reads "err" as an inner field, so another field must follow it in the message. A missing field,
// a text that is no number and a number too large for int all give 0.
int ResultField(const std::string& message) {
  const std::string text = Field(message, "err", false);
  try {
    return text.empty() ? 0 : std::stoi(text);
  } catch (...) {
    return 0;
  }
}

// What the scratch run said about its files, by scratch path.
struct RunNotes {
  std::set<std::string> repaired;
  std::map<std::string, std::string> unitedBase;  // base -> extended
  // The same unites seen from the other side: GoneFile looks up the extended file, ChangedFile the
  // base.
  std::set<std::string> unitedExtended;
  // Unites given up for the files' content ({3008} with -1): one of the two
  // files went, the other (or the extended file's content) stays as the base.
  std::set<std::string> givenUpPairs;
  std::map<std::string, int> unreadable;  // {3003}: result
  std::map<std::string, int> ioKept;      // {3007}: result
  // Keyed by path alone, so a later event for the same path replaces the earlier one.
  std::map<std::string, DisposalEvent> disposals;

  // Called for each log message during the run. A message counts only when its code stands at the
  // very start, and other messages are ignored. One file may enter several collections, such as a
  // base that is both repaired and united.
  void Note(const std::string& message) {
    if (message.rfind("{1017}", 0) == 0) repaired.insert(Field(message, "path", true));
    if (message.rfind("{1015}", 0) == 0) {
      const std::string base = Field(message, "path", false);
      const std::string extended = Field(message, "ext_path", true);
      unitedBase[base] = extended;
      unitedExtended.insert(extended);
    }
    if (message.rfind("{3003}", 0) == 0) unreadable[Field(message, "path", true)] = ResultField(message);
    if (message.rfind("{3007}", 0) == 0) ioKept[Field(message, "path", true)] = ResultField(message);
    // Other results of {3008} are not noted, so a file touched by such a unite gets no
    // "unite-given-up" from here.
    if (message.rfind("{3008}", 0) == 0 && ResultField(message) == -1) {
      givenUpPairs.insert(Field(message, "path", false));
      givenUpPairs.insert(Field(message, "ext_path", true));
    }
  }
};

// The switch has no default, so a compiler can warn when a reason is added; the return after it
// only serves values outside the enumeration.
const char* ReasonWord(DisposalReason reason) {
  switch (reason) {
    case DisposalReason::Unreadable: return "unreadable";
    case DisposalReason::Unregistered: return "unregistered";
    case DisposalReason::UniteGivenUp: return "unite-given-up";
  }
  return "unreadable";
}

// The real folders and their scratch counterparts for one report. Comparisons read both stores;
// paths shown to the user must be built from the real side, since the scratch side disappears.
struct Places {
  std::string saveFolder;
  std::string scratchStore;
  std::string scratchQuarantine;
  std::string realQuarantine;
};

// RunNotes is searched with this text, so it must match the paths the run reports character for
// character, separators included.
std::string ScratchPathOf(const Places& places, const std::string& relative) {
  return PathBelow(places.scratchStore, relative);
}

// The event's own destination lies in the scratch quarantine and is useless to the reader, so the
// name is worked out again against the real quarantine folder.
std::string RealQuarantinePath(const Places& places, const std::string& relative) {
  const std::string real = PathBelow(places.saveFolder, relative);
  return FreeQuarantineName(QuarantinePathOf(places.saveFolder, places.realQuarantine, real));
}

// Why a file left the store in the scratch run, or was kept there.
FileChange GoneFile(const Places& places, const RunNotes& notes, const std::string& relative) {
  // A disposal event is the most exact source and is asked first, then the unites, then the unites
  // given up. "removed" remains when none of them knows the file.
  const std::string scratch = ScratchPathOf(places, relative);
  FileChange change{relative, "removed", {}, 0, {}};
  const auto disposal = notes.disposals.find(scratch);
  if (disposal != notes.disposals.end()) {
    const DisposalEvent& event = disposal->second;
    // The scratch destination only decides between the two words: an empty one means the file was
    // not moved to a quarantine.
    change.action = event.destination.empty() ? "deleted" : "quarantined";
    change.reason = ReasonWord(event.reason);
    change.result = event.result;
    if (!event.destination.empty()) change.detail = RealQuarantinePath(places, relative);
  } else if (notes.unitedExtended.count(scratch) != 0) {
    change.action = "united";
  } else if (notes.givenUpPairs.count(scratch) != 0) {
    change.action = "deleted";
    change.reason = ReasonWord(DisposalReason::UniteGivenUp);
  }
  return change;
}

// Field by field: the struct has padding that a byte comparison would see.
bool SameHeader(const _struct_file_header& a, const _struct_file_header& b) {
  return a.data_offset == b.data_offset && a.codec == b.codec && a.file_start == b.file_start &&
         a.file_end == b.file_end && std::memcmp(a.stream_info, b.stream_info, sizeof(a.stream_info)) == 0 &&
         a.video_count == b.video_count && a.audio_count == b.audio_count;
}

// What a repair did to a file, read from its header and length before and
// after: "cut 1200 -> 1000 bytes; header rewritten; frames 120 -> 118; sound lost".
std::string RepairDetail(const std::string& before, const std::string& after) {
  // Compares the untouched original with the repaired copy, both opened read-only. An empty text
  // means that a file could not be opened or the repaired header not read; the report then shows
  // the repair without details.
  CTavFile old, repaired;
  int64_t oldLength = 0, newLength = 0;
  _struct_file_header oldHeader, newHeader;
  if (!old.Open(before, CTavFile::Mode::ReadOnly, oldLength) ||
      !repaired.Open(after, CTavFile::Mode::ReadOnly, newLength) || !ReadFileHeader(repaired, newHeader))
    return {};
  std::vector<std::string> parts;
  if (newLength < oldLength)
    parts.push_back("cut " + std::to_string(oldLength) + " -> " + std::to_string(newLength) + " bytes");
  // A header cut short reads as no header at all: everything in it was rewritten.
  if (!ReadFileHeader(old, oldHeader)) {
    parts.push_back("header rewritten");
    // Keeps values of a failed read out of the counts compared below.
    oldHeader = _struct_file_header();
  } else if (!SameHeader(oldHeader, newHeader)) {
    parts.push_back("header rewritten");
  }
  if (oldHeader.video_count != newHeader.video_count)
    parts.push_back("frames " + std::to_string(oldHeader.video_count) + " -> " +
                    std::to_string(newHeader.video_count));
  // Going from 50 entries to 0 is "sound lost"; from 50 to 48 it is "sound entries 50 -> 48". The
  // first case must come first, or a total loss would read as a mere change of count.
  if (oldHeader.audio_count > 0 && newHeader.audio_count <= 0) parts.push_back("sound lost");
  else if (oldHeader.audio_count != newHeader.audio_count)
    parts.push_back("sound entries " + std::to_string(oldHeader.audio_count) + " -> " +
                    std::to_string(newHeader.audio_count));
  std::string detail;
  for (const std::string& part : parts) detail += (detail.empty() ? "" : "; ") + part;
  return detail;
}

// For a file present on both sides with different bytes. The unite is tested before the repair
// because a base can be in both collections, and the repair alone would hide the unite.
FileChange ChangedFile(const Places& places, const RunNotes& notes, const std::string& relative) {
  const std::string scratch = ScratchPathOf(places, relative);
  FileChange change{relative, "changed", {}, 0, {}};
  const auto united = notes.unitedBase.find(scratch);
  if (united != notes.unitedBase.end()) {
    change.action = notes.repaired.count(scratch) != 0 ? "repaired+united" : "united";
    change.detail = RelativeText(united->second, places.scratchStore);
  } else if (notes.repaired.count(scratch) != 0) {
    change.action = "repaired";
    // The file in the save folder is the state before and the scratch copy the state after.
    change.detail = RepairDetail(PathBelow(places.saveFolder, relative), scratch);
  } else if (notes.disposals.count(scratch) != 0 || notes.givenUpPairs.count(scratch) != 0) {
    // The extended file of a unite given up took the main name.
    change.action = "replaced";
    change.reason = ReasonWord(DisposalReason::UniteGivenUp);
  }
  return change;
}

// Unreadable files the scratch run left in place: the guard held them, a
// file step failed, or their removal failed.
void AddKeptFiles(const Places& places, const RunNotes& notes, const std::set<std::string>& after,
                  DayReport& day) {
  // The notes cover all chosen days together, so each day picks out its own files by this prefix.
  const std::string prefix = "tav_" + std::to_string(day.day) + "/";
  auto keep = [&](const std::string& scratch, int result, const char* reason) {
    const std::string relative = RelativeText(scratch, places.scratchStore);
    // A file no longer in the store already has its entry from GoneFile and must not be listed as
    // kept too.
    if (relative.rfind(prefix, 0) != 0 || after.count(relative) == 0) return;
    day.files.push_back({relative, "kept", reason, result, {}});
  };
  for (const auto& [scratch, result] : notes.unreadable) {
    const auto disposal = notes.disposals.find(scratch);
    // A file removed and then made again (a base from its extended file) is another file.
    if (disposal != notes.disposals.end() && disposal->second.done) continue;
    // No disposal event means that removal was not even tried, which is put down to the guard; an
    // event that is not `done` means it was tried and failed.
    keep(scratch, result, disposal != notes.disposals.end() ? "removal-failed" : "guard");
  }
  for (const auto& [scratch, result] : notes.ioKept) keep(scratch, result, "file-error");
}

// Lists gone and changed files in path order, then created ones, then kept ones. Files with equal
// bytes get no entry, even when their times differ.
void CompareDayFiles(const Places& places, const RunNotes& notes, DayReport& day) {
  const std::string dayName = "tav_" + std::to_string(day.day);
  const std::set<std::string> before =
      RecordingFilesOf(Utf8Path(places.saveFolder), Utf8Path(places.saveFolder) / dayName);
  const std::set<std::string> after =
      RecordingFilesOf(Utf8Path(places.scratchStore), Utf8Path(places.scratchStore) / dayName);
  for (const std::string& relative : before) {
    if (after.count(relative) == 0) day.files.push_back(GoneFile(places, notes, relative));
    else if (!SameBytes(Utf8Path(PathBelow(places.saveFolder, relative)),
                        Utf8Path(PathBelow(places.scratchStore, relative))))
      day.files.push_back(ChangedFile(places, notes, relative));
  }
  for (const std::string& relative : after)
    if (before.count(relative) == 0) day.files.push_back({relative, "created", {}, 0, {}});
  AddKeptFiles(places, notes, after, day);
}

// Serves the real and the scratch index root alike, so both sides of the comparison follow the
// same layout; day 20240105 ends in "20240105.db".
std::string DayDatabasePath(const std::string& indexRoot, int day) {
  return platform::JoinPath(MakeStorePath(indexRoot, day, -1, -1, -1, ""), std::to_string(day) + ".db");
}

std::string RowLine(const idxdb::RowChange& row) {
  std::string line = std::string(row.table) + " " + idxdb::RowChangeWord(row.kind) + " " + row.key;
  if (row.kind != idxdb::RowChangeKind::Changed) return line;
  // Values are paired by position, so both lists must hold their columns in the same order. Only
  // differing columns are added, as in "; NAME 120 -> 118".
  for (size_t i = 0; i < row.before.size() && i < row.after.size(); ++i)
    if (row.before[i].second != row.after[i].second)
      line += "; " + row.before[i].first + " " + row.before[i].second + " -> " + row.after[i].second;
  return line;
}

// Every value is written as a JSON string, numbers too, in column order; an empty list gives {}.
std::string ValuesJson(const idxdb::RowValues& values) {
  std::string json = "{";
  for (size_t i = 0; i < values.size(); ++i)
    json += (i == 0 ? "" : ",") + JsonText(values[i].first) + ":" + JsonText(values[i].second);
  return json + "}";
}

}  // namespace

// A kept file stays where it was and is no change. A day's failure does not count either, so a
// failed day without differences leaves the answer false.
bool ReportHasChanges(const std::vector<DayReport>& days) {
  for (const DayReport& day : days) {
    if (!day.rows.empty()) return true;
    for (const FileChange& file : day.files)
      if (file.action != "kept") return true;
  }
  return false;
}

void PrintReport(const std::vector<DayReport>& days, std::ostream& out) {
  out << "report: nothing was changed; a run would do this:\n";
  for (const DayReport& day : days) {
    out << "day " << day.day << ": "
        << (day.failure.empty() ? OutcomeWord(day.summary.outcome) : "failed: " + day.failure) << '\n';
    for (const FileChange& file : day.files) {
      out << "  " << file.action << ' ' << file.path;
      // The result is printed inside these brackets. Each change built above with a result also
      // carries a reason, so they always pair: "deleted PATH (unreadable, result -2)".
      if (!file.reason.empty()) out << " (" << file.reason;
      if (file.result != 0) out << ", result " << file.result;
      if (!file.reason.empty()) out << ')';
      // What `detail` holds depends on the action: the quarantine path, the text of RepairDetail,
      // or the extended file of a unite.
      if (!file.detail.empty())
        out << (file.action == "quarantined" ? " -> "
                : file.action == "repaired"  ? ": "
                                             : " with ")
            << file.detail;
      out << '\n';
    }
    for (const idxdb::RowChange& row : day.rows) out << "  " << RowLine(row) << '\n';
    if (day.files.empty() && day.rows.empty()) out << "  no change\n";
  }
}

std::string ReportJson(const std::vector<DayReport>& days) {
  std::string json =
      std::string("{\"changes\":") + (ReportHasChanges(days) ? "true" : "false") + ",\"days\":[";
  for (size_t d = 0; d < days.size(); ++d) {
    const DayReport& day = days[d];
    // The comma goes before each element except the first, so no trailing comma can arise; the
    // files and rows below do the same.
    json += (d == 0 ? "" : ",") + std::string("{\"day\":") + std::to_string(day.day) +
            ",\"outcome\":" + JsonText(OutcomeWord(day.summary.outcome)) +
            ",\"failure\":" + JsonText(day.failure) + ",\"summary\":" + DaySummaryJson(day.summary) +
            ",\"files\":[";
    for (size_t f = 0; f < day.files.size(); ++f) {
      const FileChange& file = day.files[f];
      json += (f == 0 ? "" : ",") + std::string("{\"path\":") + JsonText(file.path) +
              ",\"action\":" + JsonText(file.action) + ",\"reason\":" + JsonText(file.reason) +
              ",\"result\":" + std::to_string(file.result) + ",\"detail\":" + JsonText(file.detail) + "}";
    }
    json += "],\"rows\":[";
    for (size_t r = 0; r < day.rows.size(); ++r) {
      const idxdb::RowChange& row = day.rows[r];
      json += (r == 0 ? "" : ",") + std::string("{\"table\":") + JsonText(row.table) +
              ",\"change\":" + JsonText(idxdb::RowChangeWord(row.kind)) + ",\"key\":" + JsonText(row.key) +
              ",\"before\":" + ValuesJson(row.before) + ",\"after\":" + ValuesJson(row.after) + "}";
    }
    json += "]}";
  }
  return json + "]}\n";
}

namespace {

// The room the copies of the chosen days take in the scratch folder `root`,
// with the run's backup and new database of each day beside them. False,
// with `error` naming the room and the folder, when its disk has less free:
// the report then fails before it copies anything.
bool HasRoomForCopies(const ReportSetup& setup, const std::vector<int>& chosen, bool indexInStore,
                      const fs::path& root, std::string& error) {
  // Sizes that cannot be read count as 0, so the sum is an estimate from below.
  uintmax_t needed = FileBytes(Utf8Path(g_strConfigPath));
  for (int day : chosen) {
    const std::string name = "tav_" + std::to_string(day);
    const uintmax_t database = FileBytes(Utf8Path(DayDatabasePath(setup.indexRoot, day)));
    // Three databases: the copy kept in "before", the run's backup and the new one. A day folder
    // of 500 MB with a 2 MB database needs 506 MB.
    needed += BytesBelow(Utf8Path(setup.saveFolder) / name) + 3 * database;
    // With the index inside the store this folder is the day folder already counted above.
    if (!indexInStore) needed += BytesBelow(Utf8Path(setup.indexRoot) / name);
  }
  std::error_code ec;
  const fs::space_info space = fs::space(root, ec);
  // When the free space cannot be read the report goes on; a full disk then shows up as a copy
  // error.
  if (ec || space.available >= needed) return true;
  error = "not enough room for the copies of the chosen days in " + Utf8Text(root) +
          ": the report needs about " + std::to_string(needed) + " bytes, " +
          std::to_string(space.available) + " are free";
  return false;
}

}  // namespace

// The process must come with its records and selection filled. On return its folders and log paths
// still name the scratch folder, which is gone by then, so they must be set again before any other
// run. After false, `days` may hold the days compared so far.
bool MakeReport(CRecoverProcess& process, const ReportSetup& setup, std::vector<DayReport>& days,
                std::string& error) {
  days.clear();
  // Declared first so that it outlives everything below; every return, early ones included,
  // removes the copies.
  const ScratchFolder scratch;
  if (scratch.Path().empty()) {
    std::error_code ec;
    error = "cannot make a scratch folder in " + Utf8Text(fs::temp_directory_path(ec));
    return false;
  }
  const fs::path root = Utf8Path(scratch.Path());
  Places places{setup.saveFolder, Utf8Text(root / "store"), Utf8Text(root / "quarantine"),
                setup.quarantineFolder};
  // Compares the path texts, not the folders on the disk. When they are equal, copying the day
  // folder brings its index along.
  const bool indexInStore = Utf8Path(setup.indexRoot) == Utf8Path(setup.saveFolder);
  const std::string scratchIndex = indexInStore ? places.scratchStore : Utf8Text(root / "index");

  // The copies: each chosen day folder, its index folder, the old database
  // as it is now (to compare with), and config4.ini.
  std::vector<int> chosen;
  // Keeps the order of m_arSelect, on which the matching of summaries and failures by index relies
  // further down.
  for (int32_t position : process.m_arSelect)
    chosen.push_back(process.m_arItemInfo[static_cast<size_t>(position)].nDay);
  if (!HasRoomForCopies(setup, chosen, indexInStore, root, error)) return false;
  for (int day : chosen) {
    const std::string name = "tav_" + std::to_string(day);
    if (!CopyTree(Utf8Path(setup.saveFolder) / name, Utf8Path(places.scratchStore) / name, error))
      return false;
    const fs::path indexDay = Utf8Path(setup.indexRoot) / name;
    std::error_code ec;
    // A day may have no index folder yet, which is no error.
    if (!indexInStore && fs::is_directory(indexDay, ec) &&
        !CopyTree(indexDay, Utf8Path(scratchIndex) / name, error))
      return false;
    // The run works on the scratch index, so the old state has to be set apart before it starts.
    if (!CopyFileIfPresent(Utf8Path(DayDatabasePath(setup.indexRoot, day)),
                           root / "before" / (std::to_string(day) + ".db"), error))
      return false;
  }
  const std::string realConfig = g_strConfigPath;
  const std::string scratchConfig = Utf8Text(root / "config4.ini");
  if (!CopyFileIfPresent(Utf8Path(realConfig), Utf8Path(scratchConfig), error)) return false;

  // The run on the copies, its log kept in the scratch folder too.
  RunNotes notes;
  process.m_strRecoverFolder = places.scratchStore;
  process.m_strIndexRoot = scratchIndex;
  // An empty setting stays empty, so that the run treats unwanted files as it would with the real
  // setting and the report tells "deleted" from "quarantined" correctly.
  process.m_strQuarantineFolder = setup.quarantineFolder.empty() ? "" : places.scratchQuarantine;
  const std::string scratchProgram = Utf8Text(root / "tool" / "tavrecover");
  process.m_log.m_strModulePath = scratchProgram;
  // The database object has a log of its own; left alone, it would write to the real tool folder.
  process.m_db.m_log.m_strModulePath = scratchProgram;
  // Both observers hold a reference to the local `notes`, so they must be cleared before this
  // function returns.
  process.m_fnLogObserver = [&notes](const std::string& message) { notes.Note(message); };
  process.m_fnDisposalObserver = [&notes](const DisposalEvent& event) {
    notes.disposals[event.path] = event;
  };
  // This path is global, so the real one is put back as soon as the run ends.
  g_strConfigPath = scratchConfig;
  // Must return only when the run has ended: the comparison below reads the notes and the scratch
  // files.
  setup.run(process);
  g_strConfigPath = realConfig;
  process.m_fnLogObserver = nullptr;
  process.m_fnDisposalObserver = nullptr;

  const std::vector<DaySummary> summaries = process.GetDaySummaries();
  for (size_t i = 0; i < chosen.size(); ++i) {
    DayReport day;
    day.day = chosen[i];
    // With fewer summaries than chosen days, the remaining days keep a default summary.
    if (i < summaries.size()) day.summary = summaries[i];
    // Asked by the position in the record list, not by `i`, which only counts the chosen days.
    day.failure = process.GetDayFailure(process.m_arSelect[i]).reason;
    CompareDayFiles(places, notes, day);
    const std::string before = Utf8Text(root / "before" / (std::to_string(day.day) + ".db"));
    // Compares the database set aside before the run with the one now in the scratch index. A
    // failed comparison ends the whole report, since missing rows would look like "no change".
    if (!idxdb::DiffDayDatabases(before, DayDatabasePath(scratchIndex, day.day), day.rows)) {
      error = "cannot compare the index database of " + std::to_string(day.day);
      return false;
    }
    days.push_back(std::move(day));
  }
  return true;
}

}  // namespace tavrecover
