#pragma once
// Recording generator: writes ".tav" recording files, whole store trees and
// damaged files for tests, benchmarks and the demo. Everything it produces is
// determined by its arguments and the seed.
#include <cstdint>
#include <string>
#include <vector>

#include "recovery/recfile/TavFormat.h"

namespace tavgen {

// One video entry: its picture time, extra pictures and data bytes.
struct VideoEntry {
  TavFileTime time = 0;
  int32_t extra_frames = 0;
  std::vector<uint8_t> data;
};

// One audio entry: its time and opaque data bytes.
struct AudioEntry {
  TavFileTime time = 0;
  std::vector<uint8_t> data;
};

// A recording file held in memory. `header` supplies codec, data_offset,
// file_start, file_end and stream_info; counts come from the vectors.
struct Recording {
  _struct_file_header header;
  std::vector<VideoEntry> video;
  std::vector<AudioEntry> audio;
  // Offset of the first video / audio entry inside its area (normally 0);
  // the bytes in front of it are filled with zeros.
  int32_t first_video_offset = 0;
  int32_t first_audio_offset = 0;
  // Whether the data sizes record follows the audio table.
  bool with_data_sizes = true;
};

enum class Codec { Jpeg = 0, Mpeg4 = 1, H264 = 2 };

// What one recording file holds. Times are FILETIMEs (see MakeFileTime).
struct RecordingSpec {
  Codec codec = Codec::Jpeg;
  TavFileTime start = 0;  // time of the first video entry
  int video_count = 10;
  int interval_ms = 1000;  // between successive video entries
  int extra_frames = 0;    // per entry (MPEG-4 and H.264 usually 9 or so)
  int audio_count = 0;
  int audio_interval_ms = 1000;
  int audio_bytes = 320;  // bytes per audio entry
  int width = 320;
  int height = 240;
  int jpeg_quality = 75;
  uint32_t seed = 1;
};

// Builds the entries of a sound recording. file_start is the first entry's
// time, file_end the last entry's time (video or audio, whichever is later).
Recording MakeRecording(const RecordingSpec& spec);

// The file bytes of a recording: header region with header_sum, then data.
std::vector<uint8_t> SerializeRecording(const Recording& recording);

// Writes bytes to a file (creating folders as needed). 0 or -1.
int WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Reads a whole file. Empty on failure.
std::vector<uint8_t> ReadBytes(const std::string& path);
// SerializeRecording + WriteBytes.
int WriteRecording(const std::string& path, const Recording& recording);

// ---- picture data ------------------------------------------------------------

// A real baseline JPEG picture of the given size (libjpeg), content varied by
// `index` and `seed`. Empty on failure.
std::vector<uint8_t> EncodeJpegPicture(int width, int height, int index, uint32_t seed, int quality);
// The 32-byte MPEG-4 stream configuration: visual object sequence, visual
// object, video object and video object layer headers carrying width/height.
std::vector<uint8_t> MakeMpeg4Config(int width, int height);
// One MPEG-4 video object plane (starts with 00 00 01 B6, no start code inside).
std::vector<uint8_t> MakeMpeg4Vop(bool intra, int bytes, uint32_t seed);
// One H.264 access unit: delimiter 00 00 01 09 10, then a slice NAL unit.
std::vector<uint8_t> MakeH264AccessUnit(bool idr, int bytes, uint32_t seed);

// ---- damage ----------------------------------------------------------------

enum class Damage {
  None,
  ShortHeader,       // file cut inside the 68-byte header
  HeaderOnly,        // file cut to exactly data_offset bytes
  TablesBeyondData,  // data area cut: the last `param` video entries are missing
  FileEndZero,       // file_end = 0
  TrailingBytes,     // `param` bytes appended
  OverwrittenEntry,  // the first bytes of video entry `param` overwritten
  BrokenChain,       // video entry `param` starts one byte late
  WrongCodec,        // codec 7
  WrongDataOffset,   // data_offset of another codec
  AbsurdCount,       // video_count = 0x7fffffff
  NegativeCount,     // video_count = -5
  VideoGap,          // 64 zero bytes in front of video entry `param`, whose data
                     // and that of every later entry (and the audio) lie that
                     // much later; the table says so: every frame is sound,
                     // only the chain has a gap
};

// Applies one kind of damage to serialized file bytes. The header sum is not
// recomputed, as with a real crash. False when the damage does not apply
// (for example an entry index beyond the table).
bool ApplyDamage(std::vector<uint8_t>& bytes, Damage damage, int param);
// Name used on the command line ("trailing", "file-end-zero", ...); and back.
const char* DamageName(Damage damage);
bool ParseDamage(const std::string& name, Damage& damage);

// ---- store trees -------------------------------------------------------------

// One continuous recording of one camera, cut by the generator into one file
// per minute ("%02d_<recid>.tav" in its hour folder).
struct StoreRecording {
  int day = 20240105;  // YYYYMMDD
  int camera = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;       // start second inside the first minute
  int duration_s = 60;  // may span minutes and hours; stops at midnight
  Codec codec = Codec::Jpeg;
  int interval_ms = 1000;
  int extra_frames = 0;
  bool with_audio = false;
  int width = 320;
  int height = 240;
  // Minutes (counted from the first file, 0-based) whose file is split into a
  // base file and an extended file "..._01.tav".
  std::vector<int> extended_minutes;
  std::string rec_id;  // empty: "<day><hh><mm><ss>"
};

// Recording id of a recording ("20240105070500" for 07:05:00 on 5 Jan 2024).
std::string DefaultRecordingId(const StoreRecording& recording);

// Writes every file of the recordings below `root`; gives the written paths
// (or an empty list and -1 on failure through `result`).
std::vector<std::string> WriteStore(const std::string& root, const std::vector<StoreRecording>& recordings,
                                    uint32_t seed, int* result = nullptr);

// A small store of `cameras` cameras, numbered from `firstCamera`, for one
// day: for each camera a recording that spans an hour border, one that spans
// several minutes with audio, one at 23:59, an extended file beside its base,
// across the three codecs (JPEG for the first camera).
std::vector<StoreRecording> DemoStore(int day, int cameras, int firstCamera = 0);

// The number a recorder gives its first camera: configuration sections start
// at CAMERA_00001, and camera 0 is never listed.
inline constexpr int kRecorderFirstCamera = 1;

// The day `count` days after `day` (both YYYYMMDD); -1 for an invalid day.
int AddDays(int day, int count);

// Path of one recording file: root/tav_%08d/%05d/%02d/%02d_<recid>.tav, with
// `suffix` (such as "_01") before ".tav".
std::string StoreFilePath(const std::string& root, int day, int camera, int hour, int minute,
                          const std::string& recId, const std::string& suffix = "");

}  // namespace tavgen
