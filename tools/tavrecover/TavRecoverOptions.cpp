#include "tools/tavrecover/TavRecoverOptions.h"

namespace tavrecover {
namespace {

// A day is eight digits, YYYYMMDD.
bool ParseDay(const std::string& text, int& day) {
  if (text.size() != 8) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  day = std::stoi(text);
  return true;
}

}  // namespace

const char* UsageText() {
  return "usage: tavrecover [--tool-dir DIR] [--automode] [--delete-unregistered] "
         "SAVE_FOLDER [DAY...]\n"
         "  DIR          tool folder holding etc/config4.ini; logs/ and index/ go below it\n"
         "               (default: the folder of this program)\n"
         "  SAVE_FOLDER  save folder whose days are rebuilt\n"
         "  DAY          day to rebuild as YYYYMMDD (default: every day of SAVE_FOLDER)\n"
         "exit codes: 0 every day completed, 1 a day not completed, 2 a bad argument or\n"
         "  --delete-unregistered without a readable etc/config4.ini, 3 not started: another\n"
         "  recovery run holds the tool or SAVE_FOLDER (lock file SAVE_FOLDER/.rebuild4.lock)\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  options = Options{};
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--tool-dir") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = "--tool-dir needs a folder";
        return false;
      }
      options.toolDir = args[++i];
    } else if (!optionsEnded && arg == "--automode") {
      options.autoMode = true;
    } else if (!optionsEnded && arg == "--delete-unregistered") {
      options.deleteUnregistered = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      error = "unknown option " + arg;
      return false;
    } else if (options.saveFolder.empty()) {
      if (arg.empty()) {
        error = "the save folder is empty";
        return false;
      }
      options.saveFolder = arg;
    } else {
      int day = 0;
      if (!ParseDay(arg, day)) {
        error = "not a day (YYYYMMDD): " + arg;
        return false;
      }
      options.days.push_back(day);
    }
  }
  if (options.saveFolder.empty()) {
    error = "no save folder given";
    return false;
  }
  return true;
}

}  // namespace tavrecover
