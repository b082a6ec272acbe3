/*
 * Turns the command line into an Options value and holds the usage, help and version texts.
 * ParseOptions walks the arguments once from left to right: options set fields, the first other
 * argument is the save folder and each later one is a day. It checks only the form of the
 * arguments and never looks at the disk.
 */
#include "tools/tavrecover/TavRecoverOptions.h"

namespace tavrecover {
namespace {

// A day is eight digits, YYYYMMDD.
bool ParseDay(const std::string& text, int& day) {
  // Length and digits are checked first, so stoi can't throw and the value, at most 99999999, fits
  // an int. Whether the date exists in the calendar isn't checked here.
  if (text.size() != 8) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  day = std::stoi(text);
  return true;
}

}  // namespace

// Must be kept in step with ParseOptions, HelpText and the kExit constants; nothing ties the
// wording to them.
const char* UsageText() {
  return "usage: tavrecover [--tool-dir DIR] [--automode] [--delete-unregistered] "
         "[--quarantine QDIR] [--force] [--report] [--json FILE] SAVE_FOLDER [DAY...]\n"
         "  DIR          tool folder holding etc/config4.ini; logs/ and index/ go below it\n"
         "               (default: the folder of this program)\n"
         "  SAVE_FOLDER  save folder whose days are rebuilt\n"
         "  DAY          day to rebuild as YYYYMMDD (default: every day of SAVE_FOLDER)\n"
         "  --report     show what a run would do and change nothing (exit 0 no change,\n"
         "               1 changes, 2 error)\n"
         "exit codes: 0 every day completed, 1 a day not completed, 2 a bad argument or\n"
         "  --delete-unregistered without a readable etc/config4.ini, 3 not started: another\n"
         "  recovery run holds the tool or SAVE_FOLDER (lock file SAVE_FOLDER/.rebuild4.lock)\n";
}

// A single literal, so the returned pointer stays valid for the whole program. Exit codes 0, 1 and
// 2 mean something else with --report, which is why they are listed twice.
const char* HelpText() {
  return "tavrecover rebuilds the index databases of a recording store from its recording\n"
         "files, as Rebuild4 does in its window. For each day it repairs damaged files,\n"
         "unites split files, deletes files that stay unreadable, writes a new day\n"
         "database, carries the recorder's properties and notes over from the old one,\n"
         "and swaps it in; a day that fails keeps its old database.\n"
         "\n"
         "usage: tavrecover [--tool-dir DIR] [--automode] [--delete-unregistered] SAVE_FOLDER [DAY...]\n"
         "       tavrecover --help | --version\n"
         "\n"
         "  SAVE_FOLDER            the save folder that holds the tav_YYYYMMDD day folders\n"
         "  DAY                    a day to rebuild, YYYYMMDD (default: every day of SAVE_FOLDER)\n"
         "  --tool-dir DIR         the tool folder: etc/config4.ini is read there, logs and the\n"
         "                         tool's index tree are written there (default: the folder of\n"
         "                         this program)\n"
         "  --automode             run as an unattended start does: the day databases always go\n"
         "                         to the tool's index tree, and the repair keys of config4.ini\n"
         "                         count the run as unattended\n"
         "  --delete-unregistered  delete the recordings of cameras that config4.ini does not\n"
         "                         register (refused when config4.ini registers no camera)\n"
         "  --quarantine QDIR      move every file the run gives up (unreadable, unregistered\n"
         "                         camera, the smaller file of a unite) into QDIR under its path\n"
         "                         below SAVE_FOLDER instead of deleting it (default: the\n"
         "                         QuarantineFolder of DIR/Rebuild4.ini, else deleted)\n"
         "  --force                no mass-deletion guard for this run (the guard keeps every\n"
         "                         unreadable file of a camera-day when they are more than\n"
         "                         MassDeletionPercent (50) and at least MassDeletionMinimum (10))\n"
         "  --report               run the recovery on scratch copies and report the files and\n"
         "                         index rows a run would change; nothing in SAVE_FOLDER, the\n"
         "                         index tree or config4.ini changes\n"
         "  --json FILE            write the run's summary (with --report: the report) as JSON\n"
         "  --help, --version      print this text or the version and do nothing else\n"
         "\n"
         "Where it writes: the day databases go beside the day folders in SAVE_FOLDER, or into\n"
         "DIR/index/<SAVE_FOLDER's whole path>/ when that tree already holds them, when\n"
         "SAVE_FOLDER is a save folder of config4.ini, or with --automode. The log is\n"
         "DIR/logs/recover/<date>.txt. SAVE_FOLDER/.rebuild4.lock keeps a second run out.\n"
         "\n"
         "exit codes: 0 every day completed, 1 a day not completed (see the log), 2 a bad\n"
         "  argument or a refused --delete-unregistered, 3 not started: another recovery run\n"
         "  (Rebuild4 or tavrecover) holds the tool or SAVE_FOLDER; nothing was changed\n"
         "  with --report: 0 a run would change nothing, 1 it would change something, 2 error\n";
}

// RB_PROJECT_VERSION has to be text that can be appended to a std::string, not a bare number.
std::string VersionText() { return std::string("tavrecover ") + RB_PROJECT_VERSION; }

// Starts from fresh defaults, so nothing from an earlier call survives. After an error, `options`
// holds whatever was read up to that point and shouldn't be used.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  options = Options{};
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only the first "--" is swallowed. After it every argument is a folder or a day, which allows
    // a save folder whose name starts with a dash.
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--tool-dir") {
      // A missing value and an empty one are both refused, because an empty toolDir means the
      // program's own folder. The value isn't checked for a dash: "--tool-dir --force" takes
      // "--force" as the folder.
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = "--tool-dir needs a folder";
        return false;
      }
      // Advancing i here keeps the loop from reading the value again as an argument of its own.
      options.toolDir = args[++i];
    } else if (!optionsEnded && (arg == "--quarantine" || arg == "--json")) {
      // Both options take a value in the same way, so they share this branch; the option's name
      // picks the error text and the target field.
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = arg + (arg == "--json" ? " needs a file" : " needs a folder");
        return false;
      }
      (arg == "--json" ? options.jsonFile : options.quarantineDir) = args[++i];
    } else if (!optionsEnded && arg == "--force") {
      options.force = true;
    } else if (!optionsEnded && arg == "--report") {
      options.report = true;
    } else if (!optionsEnded && arg == "--automode") {
      options.autoMode = true;
    } else if (!optionsEnded && arg == "--delete-unregistered") {
      options.deleteUnregistered = true;
    } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      // Parsing goes on after --help and --version, so a bad argument later on the line is still
      // an error.
      options.showHelp = true;
    } else if (!optionsEnded && arg == "--version") {
      options.showVersion = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      // Has to follow all known options. A lone "-" is too short to match and counts as a folder
      // or a day.
      error = "unknown option " + arg;
      return false;
    } else if (options.saveFolder.empty()) {
      // An empty saveFolder marks "not given yet". Accepting an empty argument would leave that
      // mark in place, and the next argument, perhaps a day, would become the folder.
      if (arg.empty()) {
        error = "the save folder is empty";
        return false;
      }
      options.saveFolder = arg;
    } else {
      // Options may stand between the days. The order is kept and a repeated day is stored again.
      int day = 0;
      if (!ParseDay(arg, day)) {
        error = "not a day (YYYYMMDD): " + arg;
        return false;
      }
      options.days.push_back(day);
    }
  }
  // Checked after the loop because --help or --version, which need no folder, may come anywhere on
  // the line.
  if (options.saveFolder.empty() && !options.showHelp && !options.showVersion) {
    error = "no save folder given";
    return false;
  }
  return true;
}

}  // namespace tavrecover
