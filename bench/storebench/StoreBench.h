#pragma once
// The store-level benchmark: generated stores at named scales, the I/O floor
// (open each recording file, read its header region once, close it) and a
// whole rebuild of the store's day by the recovery run.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/tavgen/TavGen.h"

namespace storebench {

inline constexpr int kBenchDay = 20261216;

// A named store size; every number can be overridden on the command line.
struct Scale {
  std::string name;
  int cameras = 4;
  int minutes = 60;  // recorded minutes from 00:00 of the day
  tavgen::Codec codec = tavgen::Codec::Jpeg;
  int width = 640;
  int height = 480;
  int interval_ms = 1000;  // between pictures
  int extra_frames = 0;    // per entry (MPEG-4 / H.264)
  int min_recording = 60;  // recording length in minutes: drawn from
  int max_recording = 60;  //   [min_recording, max_recording]
  int audio_every = 0;     // every n-th recording has sound; 0: none
};

// "S", "M" or "L"; false for another name.
bool ScaleByName(const std::string& name, Scale& scale);

// The day `days` days after kBenchDay, YYYYMMDD.
int BenchDayAfter(int days);

// The recordings of the scale's day: back to back per camera; with `days`,
// the same on each of that many days from kBenchDay on.
std::vector<tavgen::StoreRecording> ScaleRecordings(const Scale& scale, uint32_t seed, int days = 1);

// Every ".tav" file below `root`, sorted.
std::vector<std::string> ListRecordingFiles(const std::string& root);

// Opens each file, reads its header region (data_offset bytes, at most the
// file) once and closes it. The number of files read, or -1.
int64_t ReadHeaderRegions(const std::vector<std::string>& files);

// The floor of a run that reads ahead: `inFlight` threads take the files in
// turn and read each as the run does (open, length, its header and tables,
// close; CTavHeaderRegion). The number of files read.
int64_t ReadHeaderRegionsInFlight(const std::vector<std::string>& files, int inFlight);

// Rebuilds the day of `saveFolder` with the recovery run on this thread,
// with the plain algorithm (`plainAlgorithm`: files opened by every function
// that asks about them, JPEG pictures decoded whole, the old database looked
// up per row) or with files and old rows read once, with or without the
// read-ahead; true when the day completed.
bool RebuildDay(const std::string& saveFolder, bool plainAlgorithm = false, bool readAhead = true);
// Rebuilds every day of `saveFolder` in one run, as `tavrecover SAVE_FOLDER`
// does; true when every day completed.
bool RebuildAllDays(const std::string& saveFolder);

// Removes the day databases of every day of `saveFolder` of `saveFolder` (so a run starts alike).
void RemoveDayDatabases(const std::string& saveFolder);

}  // namespace storebench
