// Writes the seed corpora of the fuzz targets: small recording files of each
// codec (sound and damaged ones too) from the recording generator, unite
// pairs, MPEG-4 configurations, small day databases, and hand-made
// config4.ini, registry and command-line texts.
// Usage: fuzz_make_seeds CORPUS_FOLDER
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "recovery/indexdb/testing/DayDatabaseFixture.h"
#include "tools/tavgen/TavGen.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Set once in main before any seed function runs; Save puts it in front of each path.
std::string g_root;
// Counts the seeds that could not be made. A failure does not stop the run, so one bad folder
// still lets the other corpora be written, and main turns the count into the exit code.
int g_failures = 0;

// The folder is named after the fuzz target and the file after the seed: target "fuzz_tav_check"
// and name "mpeg4.tav" give ROOT/fuzz_tav_check/mpeg4.tav.
void Save(const std::string& target, const std::string& name, const Bytes& bytes) {
  const std::string path = g_root + "/" + target + "/" + name;
  if (tavgen::WriteBytes(path, bytes) != 0) {
    std::fprintf(stderr, "fuzz_make_seeds: cannot write %s\n", path.c_str());
    ++g_failures;
  }
}

// Copies the text by its stored length and not up to a zero byte, so a seed with embedded zeros,
// such as "recover_path", arrives whole.
void SaveText(const std::string& target, const std::string& name, const std::string& text) {
  Save(target, name, Bytes(text.begin(), text.end()));
}

// Tiny pictures and few entries keep every file to a few hundred bytes.
Bytes MakeFile(tavgen::Codec codec, int videoCount, int audioCount, int startSecond, uint32_t seed) {
  tavgen::RecordingSpec spec;
  spec.codec = codec;
  // Every recording begins in the minute 07:05 of 5 January 2024; only the second differs. With
  // entries 1000 ms apart, a start at second 58 and three entries carry the recording past the end
  // of that minute.
  spec.start = MakeFileTime(2024, 1, 5, 7, 5, startSecond, 0);
  spec.video_count = videoCount;
  spec.interval_ms = 1000;
  spec.extra_frames = codec == tavgen::Codec::Jpeg ? 0 : 2;
  spec.audio_count = audioCount;
  spec.audio_bytes = 16;
  spec.width = 16;
  spec.height = 16;
  spec.jpeg_quality = 30;
  spec.seed = seed;
  tavgen::Recording recording = tavgen::MakeRecording(spec);
  // MPEG-4 and H.264 entries are generated at a few dozen bytes already;
  // JPEG pictures of 16 x 16 are about 300 bytes.
  return tavgen::SerializeRecording(recording);
}

// Takes the bytes by value, so the damage goes into a copy and the sound recording can be used
// again for the next seed.
Bytes Damaged(Bytes bytes, tavgen::Damage damage, int param) {
  tavgen::ApplyDamage(bytes, damage, param);
  return bytes;
}

void RecordingSeeds() {
  const Bytes jpeg = MakeFile(tavgen::Codec::Jpeg, 3, 2, 0, 1);
  const Bytes mpeg4 = MakeFile(tavgen::Codec::Mpeg4, 3, 0, 10, 2);
  const Bytes h264 = MakeFile(tavgen::Codec::H264, 3, 2, 58, 3);
  // Each codec appears once sound and at least once damaged.
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"jpeg_sound", jpeg},
      {"mpeg4", mpeg4},
      {"h264_sound", h264},
      {"jpeg_trailing", Damaged(jpeg, tavgen::Damage::TrailingBytes, 7)},
      {"mpeg4_tables_beyond_data", Damaged(mpeg4, tavgen::Damage::TablesBeyondData, 1)},
      {"h264_broken_chain", Damaged(h264, tavgen::Damage::BrokenChain, 1)},
      {"jpeg_overwritten_entry", Damaged(jpeg, tavgen::Damage::OverwrittenEntry, 1)},
      {"mpeg4_file_end_zero", Damaged(mpeg4, tavgen::Damage::FileEndZero, 0)},
      {"h264_header_only", Damaged(h264, tavgen::Damage::HeaderOnly, 0)},
  };
  // The check and the repair get the same bytes under the same names, so a seed that misbehaves in
  // one target can be tried in the other.
  for (const auto& [name, bytes] : files) {
    Save("fuzz_tav_check", name + ".tav", bytes);
    Save("fuzz_tav_reconstruct", name + ".tav", bytes);
  }
  Save("fuzz_media_probe", "jpeg.tav", jpeg);
  Save("fuzz_media_probe", "mpeg4.tav", mpeg4);
  Save("fuzz_media_probe", "h264.tav", h264);
  // Bare JPEG pictures without a recording around them.
  Save("fuzz_media_probe", "picture.jpg", tavgen::EncodeJpegPicture(24, 16, 0, 4, 30));
  Save("fuzz_media_probe", "picture_grey_scaled.jpg", tavgen::EncodeJpegPicture(40, 8, 1, 5, 10));

  // Unite pairs: the extended file fills the gaps of its main file.
  Save("fuzz_tav_unite", "jpeg_pair", fuzz::JoinTwo(jpeg, MakeFile(tavgen::Codec::Jpeg, 2, 1, 1, 6)));
  // The unite target takes one input and splits it with SplitInTwo, so both files of a pair have
  // to be packed by JoinTwo, the main file first.
  Save("fuzz_tav_unite", "mpeg4_pair", fuzz::JoinTwo(mpeg4, MakeFile(tavgen::Codec::Mpeg4, 2, 0, 11, 7)));
  Save("fuzz_tav_unite", "h264_damaged_extended",
       fuzz::JoinTwo(h264,
                     Damaged(MakeFile(tavgen::Codec::H264, 2, 1, 57, 8), tavgen::Damage::TrailingBytes, 3)));
  // The one pair whose two files differ in codec: JPEG in the main file, H.264 in the extended
  // one.
  Save("fuzz_tav_unite", "codec_mismatch", fuzz::JoinTwo(jpeg, MakeFile(tavgen::Codec::H264, 1, 0, 2, 9)));
}

void StreamInfoSeeds() {
  // The sizes differ in how they divide into 16-pixel macroblocks: 16 x 16 is a single block and
  // 352 x 240 is 22 by 15, while the height 1080 is 67.5 blocks and so no whole number.
  Save("fuzz_mp4_stream_info", "config_16x16", tavgen::MakeMpeg4Config(16, 16));
  Save("fuzz_mp4_stream_info", "config_1920x1080", tavgen::MakeMpeg4Config(1920, 1080));
  Save("fuzz_mp4_stream_info", "config_352x240", tavgen::MakeMpeg4Config(352, 240));
}

void ConfigSeeds() {
  // Well-formed text with CRLF line ends, a blank line between sections and a quoted value that
  // ends in a space.
  SaveText("fuzz_config_profile", "plain.ini",
           "[MAIN]\r\nSaveFolder=D:\\TAV4\\Rec\r\nRepairDate=20240105\r\nRepairFolder=D:\\TAV4\\Rec\r\n"
           "AutoRepairFailCounter=2\r\n\r\n[CAMERA_00001]\r\nCameraName=Entrance\r\nCamSaveFolder=E:\\Rec\r\n"
           "[CAMERA_00002]\r\nCameraName=\"Yard \"\r\n");
  // One odd case for nearly each line: a comment, an indented section with text after it, a value
  // with a second "=", an empty key, a line without "=", the camera numbers 0 and 65535, a section
  // without its closing bracket, and a number followed by a letter.
  SaveText("fuzz_config_profile", "odd_lines.ini",
           "; comment\n  [CAMERA_00003]  trailing\nCameraName = spaced = value\n=no key\nno value line\n"
           "[CAMERA_00000]\nCamSaveFolder=/x\n[CAMERA_65535]\n[MAIN\nRepairDate=-12x\n");
  // The last line has no line end, so its value stops at the end of the text.
  SaveText("fuzz_config_profile", "no_line_end.ini", "[MAIN]\r\nRepairOK=1");
}

void RegistrySeeds() {
  // Backslashes are escaped twice in the path, once for C++ and once for the registry text: four
  // in this source are two in the seed and stand for one in the value.
  SaveText("fuzz_registry_file", "key.reg",
           "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Korvane\\TAV4]\r\n"
           "\"Language\"=dword:00000011\r\n\"LOG_LEVEL\"=dword:00000003\r\n"
           "\"InstallLocation\"=\"C:\\\\Program Files\\\\TAV4\"\r\n");
  // Has bare LF line ends, a foreign key before the wanted one, a default value "@", a hex value
  // continued on the next line by a backslash, escaped quotes inside a text, and a dword with all
  // bits set.
  SaveText("fuzz_registry_file", "continued.reg",
           "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Other]\n@=\"x\"\n\n"
           "[HKEY_CURRENT_USER\\SOFTWARE\\Korvane\\TAV4]\n\"Blob\"=hex:01,02,\\\n  03\n"
           "\"LanguageClient\"=\"ja \\\"q\\\"\"\n\"LANGUAGE\"=dword:ffffffff\n");
}

void CommandLineSeeds() {
  // Stands first in one seed and last in another, so that both positions are covered.
  const std::string token = "Kv4RbLd-7Qx2Tm9Wz3Ph";
  SaveText("fuzz_command_line", "automode", token + "\n/automode\n/d20240105");
  // The length must be given, because a string built from the bare literal would end at the first
  // zero. It counts 9 characters and a zero, then 24 characters and a zero, 35 in all. Recount it
  // after any change to the literal. Here zeros part the arguments, not line ends, so the path can
  // hold a space.
  SaveText("fuzz_command_line", "recover_path",
           std::string("-coreonly\0/RecoverPath=D:\\TAV4 Rec\0", 35) + token);
  // Flags with nothing after them, a number too large for 32 bits, a lone "-", a plain word and a
  // flag in capitals.
  SaveText("fuzz_command_line", "odd_flags", "/d\n/d99999999999\n-\n/RecoverPath=\nplain\n/AUTOMODE");
}

// Day databases in 512-byte pages keep each seed to a few KB.
void SaveDatabase(const std::string& name, const std::vector<std::string>& changes) {
  using namespace idxdb::testing;
  // The database is built in a scratch folder and only its finished bytes go into the corpus.
  fuzz::ScratchFolder folder;
  const std::string path = folder.File("day.db");
  _struct_cnt_info kept = MakeCntRow("20240105070500", 0, 7, 5);
  kept.reserve01 = "0A1B";
  // Two minutes, 07:05 and 07:06, belong to the first recording and one, 23:59, to the second.
  std::vector<OldCntRow> cnt = {OldCntRow(kept),
                                OldCntRow(MakeCntRow("20240105070500", 0, 7, 6), std::nullopt),
                                OldCntRow(MakeCntRow("20240105235900", 1, 23, 59))};
  _struct_idx_info first = MakeIdxRow("20240105070500", 0);
  first.keyword1 = "FF";
  // The third recording, 20231231120000, has no row in cnt, so even the unchanged database holds
  // an index row without minutes.
  std::vector<_struct_idx_info> idx = {first, MakeIdxRow("20240105235900", 1),
                                       MakeIdxRow("20231231120000", 2)};
  if (WriteDayDatabase(path, idx, cnt) != 0) {
    ++g_failures;
    return;
  }
  // The changes run before the VACUUM below, so that the pages they free, for instance by dropping
  // a table, do not stay in the seed.
  for (const std::string& sql : changes) ExecOnDatabase(path, sql);
  ExecOnDatabase(path, "PRAGMA page_size=512; VACUUM;");
  Save("fuzz_old_database_merge", name, tavgen::ReadBytes(path));
}

void DatabaseSeeds() {
  SaveDatabase("matching.db", {});
  // Values a reader may not expect in these columns: NULL, a time that is no number, a negative
  // size, a blob that begins with a zero byte, and a row with only two columns set.
  SaveDatabase("odd_values.db",
               {"UPDATE idx_tb SET keyword1=NULL, start_time='abc', rec_size=-1 WHERE cam_id=0;",
                "UPDATE cnt_tb SET reserve01=x'00ff' WHERE minute=59;",
                "INSERT INTO idx_tb(rec_id,cam_id) VALUES ('20240105120000',2);"});
  SaveDatabase("no_cnt_table.db", {"DROP TABLE cnt_tb;"});
  // Lacks the SQLite file header, so it cannot be opened as a database at all.
  SaveText("fuzz_old_database_merge", "not_sqlite.db", "not a database\n");
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong call ends with 2, to be told from 1, which means that at least one seed could not be
  // made.
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_seeds CORPUS_FOLDER\n");
    return 2;
  }
  g_root = argv[1];
  RecordingSeeds();
  StreamInfoSeeds();
  ConfigSeeds();
  RegistrySeeds();
  CommandLineSeeds();
  DatabaseSeeds();
  return g_failures == 0 ? 0 : 1;
}
