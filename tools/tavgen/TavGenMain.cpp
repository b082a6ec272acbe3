// tavgen: writes recording files and store trees from the command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Terminal.h"
#include "tools/tavgen/TavGen.h"

namespace {

// Turns a command line into one recording file or a whole store tree. main rebuilds the arguments,
// answers a help request, and passes what follows the command and path to WriteFile or
// WriteStoreTree. Both read options as name and value pairs over preset defaults, then let the
// tavgen functions produce the output. Errors go through Fail, which prints the reason with the
// usage text to stderr and yields exit code 2, so stdout carries only the help text or the list of
// written store files.
const char kUsage[] =
    "usage:\n"
    "  tavgen file OUT [options]    write one recording file\n"
    "  tavgen store ROOT [options]  write a demo store tree below ROOT\n"
    "\n"
    "file options:\n"
    "  --codec jpeg|mpeg4|h264   picture codec (jpeg)\n"
    "  --start YYYYMMDDhhmmssmmm time of the first picture (20240105070500000)\n"
    "  --count N                 video entries (10)\n"
    "  --interval MS             time between entries (1000)\n"
    "  --extra N                 pictures per entry after the first, MPEG-4/H.264 (0)\n"
    "  --audio N                 audio entries, one per --audio-interval MS (0)\n"
    "  --audio-interval MS       (1000)\n"
    "  --audio-bytes N           bytes per audio entry (320)\n"
    "  --width W --height H      picture size (320 x 240)\n"
    "  --damage KIND[:N]         damage the file: short-header, header-only,\n"
    "                            tables-beyond-data:N, file-end-zero, trailing:N,\n"
    "                            overwritten-entry:N, broken-chain:N, wrong-codec,\n"
    "                            wrong-data-offset, absurd-count, negative-count,\n"
    "                            video-gap:N\n"
    "store options:\n"
    "  --day YYYYMMDD            first recorded day (20240105)\n"
    "  --days N                  consecutive days (1)\n"
    "  --cameras N               cameras 1 .. N, numbered as a recorder numbers\n"
    "                            them: config4.ini lists CAMERA_00001 on (3)\n"
    "  --first-camera K          number the cameras K .. K+N-1 instead (1)\n"
    "common:\n"
    "  --seed S                  output is the same for the same seed (1)\n"
    "  --help                    this text\n";

// Accepts a decimal number only if it fills the whole text: "12" passes, "12x" and "" do not. A
// sign is allowed, so callers check the range themselves.
bool ParseInt(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0';
}

// Returns the exit code so that callers can report and leave in one statement. `what` may be null
// when there is no detail to name.
int Fail(const char* message, const char* what) {
  std::fprintf(stderr, "tavgen: %s %s\n%s", message, what ? what : "", kUsage);
  return 2;
}

// Builds the file wholly in memory and damages it there, so nothing is written to `out` when an
// option is bad or the damage does not apply.
int WriteFile(const std::string& out, int argc, char** argv) {
  tavgen::RecordingSpec spec;
  spec.start = ParseTimeText("20240105070500000");
  tavgen::Damage damage = tavgen::Damage::None;
  long damageParam = 0;
  for (int i = 0; i < argc; ++i) {
    const std::string option = argv[i];
    // Every option takes a value, so a name in last place is an error whatever it is.
    if (i + 1 >= argc) return Fail("missing value for", argv[i]);
    const char* value = argv[++i];
    long number = 0;
    // Parsed before the option is known; a failure matters only to the numeric options, which are
    // tested after the text ones.
    const bool numeric = ParseInt(value, number);
    if (option == "--codec") {
      if (!std::strcmp(value, "jpeg")) spec.codec = tavgen::Codec::Jpeg;
      else if (!std::strcmp(value, "mpeg4")) spec.codec = tavgen::Codec::Mpeg4;
      else if (!std::strcmp(value, "h264")) spec.codec = tavgen::Codec::H264;
      else return Fail("unknown codec", value);
    } else if (option == "--start") {
      // Handled ahead of the range check below, since a 17-digit time would exceed its limit of
      // 1000000.
      spec.start = ParseTimeText(value);
      if (spec.start == 0) return Fail("bad time text", value);
    } else if (option == "--damage") {
      std::string kind = value;
      // "trailing:20" splits into the kind "trailing" and the number 20. Without a colon
      // damageParam keeps its earlier value, 0 unless a previous --damage set it.
      const size_t colon = kind.find(':');
      if (colon != std::string::npos) {
        if (!ParseInt(kind.c_str() + colon + 1, damageParam)) return Fail("bad damage", value);
        kind.resize(colon);
      }
      if (!tavgen::ParseDamage(kind, damage)) return Fail("unknown damage", value);
    } else if (!numeric || number < 0 || number > 1000000) {
      // `i` already stands on the value, so the option name is one place back.
      return Fail("bad value for", argv[i - 1]);
    } else if (option == "--count") spec.video_count = static_cast<int>(number);
    else if (option == "--interval") spec.interval_ms = static_cast<int>(number);
    else if (option == "--extra") spec.extra_frames = static_cast<int>(number);
    else if (option == "--audio") spec.audio_count = static_cast<int>(number);
    else if (option == "--audio-interval") spec.audio_interval_ms = static_cast<int>(number);
    else if (option == "--audio-bytes") spec.audio_bytes = static_cast<int>(number);
    else if (option == "--width") spec.width = static_cast<int>(number);
    else if (option == "--height") spec.height = static_cast<int>(number);
    else if (option == "--seed") spec.seed = static_cast<uint32_t>(number);
    else return Fail("unknown option", argv[i - 1]);
  }
  std::vector<uint8_t> bytes = tavgen::SerializeRecording(tavgen::MakeRecording(spec));
  // An empty result is how SerializeRecording reports that it could not lay out the recording.
  if (bytes.empty()) return Fail("the tables do not fit the header region", nullptr);
  // Runs even when no damage was asked for: Damage::None then leaves the bytes alone and succeeds.
  if (!tavgen::ApplyDamage(bytes, damage, static_cast<int>(damageParam))) {
    return Fail("damage does not apply to this file:", tavgen::DamageName(damage));
  }
  if (tavgen::WriteBytes(out, bytes) != 0) return Fail("cannot write", out.c_str());
  return 0;
}

// Gathers the recordings of all days first and writes them in a single WriteStore call, so a bad
// day or camera range is found before any file is created.
int WriteStoreTree(const std::string& root, int argc, char** argv) {
  long day = 20240105;
  long cameras = 3;
  long firstCamera = tavgen::kRecorderFirstCamera;
  long days = 1;
  long seed = 1;
  for (int i = 0; i < argc; i += 2) {
    long number = 0;
    // The value is checked before the name, so every store option needs a number of 0 or more.
    if (i + 1 >= argc || !ParseInt(argv[i + 1], number) || number < 0) return Fail("bad option", argv[i]);
    if (!std::strcmp(argv[i], "--day")) day = number;
    else if (!std::strcmp(argv[i], "--cameras") && number <= 99999) cameras = number;
    else if (!std::strcmp(argv[i], "--first-camera") && number <= 99999) firstCamera = number;
    else if (!std::strcmp(argv[i], "--days") && number >= 1 && number <= 366) days = number;
    else if (!std::strcmp(argv[i], "--seed")) seed = number;
    else return Fail("unknown option", argv[i]);
  }
  std::vector<tavgen::StoreRecording> recordings;
  for (long i = 0; i < days; ++i) {
    // Calendar arithmetic, not plain addition: the day after 20240131 is 20240201. The first pass,
    // with a count of 0, also checks the day given by the user.
    const int oneDay = tavgen::AddDays(static_cast<int>(day), static_cast<int>(i));
    if (oneDay < 0) return Fail("bad day", nullptr);
    // Each number may be within its own limit and the last camera still beyond it: 3 cameras from
    // 99998 would end at 100000. Store paths give the camera five digits.
    if (firstCamera + cameras - 1 > 99999) return Fail("camera numbers beyond 99999", nullptr);
    const auto list = tavgen::DemoStore(oneDay, static_cast<int>(cameras), static_cast<int>(firstCamera));
    recordings.insert(recordings.end(), list.begin(), list.end());
  }
  int result = 0;
  // `result` tells a failure apart from a store that simply has no files, as both give an empty
  // list.
  const auto paths = tavgen::WriteStore(root, recordings, static_cast<uint32_t>(seed), &result);
  if (result != 0) return Fail("cannot write the store below", root.c_str());
  for (const auto& path : paths) std::printf("%s\n", path.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** systemArgv) {
  // The arguments in UTF-8 (on Windows from the wide command line), so a path
  // may hold any character.
  std::vector<std::string> arguments = platform::ProgramArguments(argc, systemArgv);
  // Slot 0 takes the program name, so the first argument is argv[1] as usual.
  std::vector<char*> pointers{systemArgv[0]};
  // The pointers refer to the text inside `arguments`, which must therefore stay alive and
  // unchanged while argv is in use. No null pointer ends the list, so argc is the only bound.
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  char** argv = pointers.data();
  // Tested before the count check below, because a help request comes without a path.
  if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    // Help that could not be written counts as a failure.
    return std::fputs(kUsage, stdout) >= 0 ? 0 : 1;
  }
  if (argc < 3) return Fail("missing command or path", nullptr);
  const std::string command = argv[1];
  // Program name, command and path are skipped, leaving the option pairs; with none given the
  // count is 0 and the defaults apply.
  if (command == "file") return WriteFile(argv[2], argc - 3, argv + 3);
  if (command == "store") return WriteStoreTree(argv[2], argc - 3, argv + 3);
  return Fail("unknown command", argv[1]);
}
