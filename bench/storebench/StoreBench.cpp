/*
 * Lays out repeatable synthetic stores, measures the bare cost of reading their file headers and
 * runs the recovery over them. ScaleByName fills a Scale, and ScaleRecordings turns it into the
 * list of recordings to generate; the files then found below the store's root feed the two header
 * readers. The rebuilds start from the save folder: they fill a CRecoverProcess with days and a
 * selection, prepare its states and run it. Removing the day databases is a separate step that no
 * rebuild here does itself.
 */
#include "bench/storebench/StoreBench.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "recovery/recfile/TavHeaderRegion.h"
#include "recovery/store/RecoverProcess.h"
#include "recovery/store/StorePaths.h"

namespace storebench {

bool ScaleByName(const std::string& name, Scale& scale) {
  scale = Scale{};
  scale.name = name;
  if (name == "S") return true;  // 4 cameras x 60 minutes, JPEG 640x480
  if (name == "M") {
    scale.cameras = 16;
    scale.minutes = 1440;
    scale.width = 1280;
    scale.height = 720;
    scale.min_recording = 5;
    scale.max_recording = 60;
    scale.audio_every = 4;
    return true;
  }
  if (name == "L") {
    scale.cameras = 64;
    scale.minutes = 1440;
    scale.codec = tavgen::Codec::H264;
    scale.width = 1280;
    scale.height = 720;
    scale.extra_frames = 9;
    scale.min_recording = 5;
    scale.max_recording = 60;
    return true;
  }
  return false;
}

int BenchDayAfter(int days) {
  using namespace std::chrono;
  const year_month_day first{year{kBenchDay / 10000}, month{kBenchDay / 100 % 100}, day{kBenchDay % 100}};
  // Going through sys_days carries over month and year ends: 20261216 plus 16 days is 20270101.
  const year_month_day date{sys_days{first} + std::chrono::days{days}};
  return static_cast<int>(date.year()) * 10000 + static_cast<int>(static_cast<unsigned>(date.month())) * 100 +
         static_cast<int>(static_cast<unsigned>(date.day()));
}

std::vector<tavgen::StoreRecording> ScaleRecordings(const Scale& scale, uint32_t seed, int days) {
  std::mt19937 random(seed);
  // 5 to 60 minutes are 56 lengths. The lower bound of 1 keeps the modulo below from dividing by
  // zero when the maximum is one less than the minimum.
  const int span = std::max(1, scale.max_recording - scale.min_recording + 1);
  std::vector<tavgen::StoreRecording> recordings;
  int count = 0;
  for (int camera = 0; camera < scale.cameras; ++camera) {
    for (int start = 0; start < scale.minutes;) {
      // The length is at least 1, so `start` moves on, and it is cut at the last minute of the
      // scale: start 1430 of 1440 with 45 drawn gives 10.
      const int length = std::min(scale.minutes - start,
                                  std::max(1, scale.min_recording + static_cast<int>(random() % span)));
      tavgen::StoreRecording r;
      r.day = kBenchDay;
      r.camera = camera;
      r.hour = start / 60;
      r.minute = start % 60;
      r.duration_s = length * 60;
      r.codec = scale.codec;
      r.interval_ms = scale.interval_ms;
      r.extra_frames = scale.extra_frames;
      r.width = scale.width;
      r.height = scale.height;
      // `count` runs on across cameras: with audio_every 4, the 4th, 8th and 12th recordings of
      // the whole day have sound.
      r.with_audio = scale.audio_every > 0 && ++count % scale.audio_every == 0;
      recordings.push_back(r);
      start += length;
    }
  }
  // The same recordings on the following days.
  const size_t oneDay = recordings.size();
  for (int day = 1; day < days; ++day)
    for (size_t i = 0; i < oneDay; ++i) {
      // A copy, since push_back may move the vector's storage; oneDay was taken beforehand because
      // the vector grows in this loop.
      tavgen::StoreRecording r = recordings[i];
      r.day = BenchDayAfter(day);
      recordings.push_back(r);
    }
  return recordings;
}

std::vector<std::string> ListRecordingFiles(const std::string& root) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".tav") files.push_back(it->path().string());
  std::sort(files.begin(), files.end());
  return files;
}

int64_t ReadHeaderRegions(const std::vector<std::string>& files) {
  std::vector<uint8_t> region;
  int64_t read = 0;
  for (const std::string& path : files) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    // data_offset, the file's first field (little endian), ends the region
    // the check and the information read: header and tables.
    uint8_t first[4];
    // Stays 0 after a short read, so the file is skipped and not counted. Bytes 00 10 00 00 give
    // 4096.
    int32_t dataOffset = 0;
    if (::pread(fd, first, sizeof first, 0) == static_cast<ssize_t>(sizeof first))
      dataOffset = static_cast<int32_t>(first[0] | first[1] << 8 | first[2] << 16 |
                                        static_cast<uint32_t>(first[3]) << 24);
    if (dataOffset > 0 && dataOffset <= (1 << 20)) {
      region.resize(static_cast<size_t>(dataOffset));
      if (::pread(fd, region.data(), region.size(), 0) > 0) ++read;
    }
    ::close(fd);
  }
  return read;
}

int64_t ReadHeaderRegionsInFlight(const std::vector<std::string>& files, int inFlight) {
  // Each thread takes the next unclaimed index, so no list entry is read twice: with 3 files and 2
  // threads, 0, 1 and 2 are handed out, and 3 and 4 end the loops. The threads use these locals by
  // reference, hence the joins before the return.
  std::atomic<size_t> next{0};
  std::atomic<int64_t> read{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < inFlight; ++i)
    readers.emplace_back([&] {
      for (size_t index = next++; index < files.size(); index = next++) {
        CTavHeaderRegion region;
        if (region.Read(files[index]) == CTavHeaderRegion::State::Read) ++read;
      }
    });
  for (std::thread& reader : readers) reader.join();
  return read;
}

void RemoveDayDatabases(const std::string& saveFolder) {
  std::vector<int> days;
  ListDays(saveFolder, days);
  // Removing an absent file is no error, and with the error code a removal that fails does not
  // throw, so the loop goes on to the next name.
  std::error_code ec;
  for (int day : days) {
    const std::string root = MakeStorePath(ChooseIndexRoot(saveFolder), day, -1, -1, -1, "");
    for (const char* suffix : {".db", "_new.db", "_bak.db"})
      std::filesystem::remove(root + platform::kPathSeparator + std::to_string(day) + suffix, ec);
  }
}

bool RebuildAllDays(const std::string& saveFolder) {
  CRecoverProcess process;
  process.m_strRecoverFolder = saveFolder;
  std::vector<int> days;
  ListDays(saveFolder, days);
  for (int day : days) {
    _struct_item_info item;
    item.nDay = day;
    // The index is taken before the item is appended, so it points at that item: 0, 1, 2 and so
    // on.
    process.m_arSelect.push_back(static_cast<int32_t>(process.m_arItemInfo.size()));
    process.m_arItemInfo.push_back(item);
  }
  process.PrepareRunStates();
  process.DoRecover();
  for (size_t i = 0; i < days.size(); ++i)
    if (!process.GetItemInfo(static_cast<int>(i)).bCompleted) return false;
  return !days.empty();
}

bool RebuildDay(const std::string& saveFolder, bool plainAlgorithm, bool readAhead) {
  CRecoverProcess process;
  process.m_bPlainAlgorithm = plainAlgorithm;
  process.m_bReadAhead = readAhead;
  process.m_strRecoverFolder = saveFolder;
  _struct_item_info day;
  day.nDay = kBenchDay;
  // The one item is the first bench day and the selection holds its index, so further days in the
  // store are not selected.
  process.m_arItemInfo = {day};
  process.m_arSelect = {0};
  process.PrepareRunStates();
  process.DoRecover();
  return process.GetItemInfo(0).bCompleted;
}

}  // namespace storebench
