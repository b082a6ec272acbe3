// GetSoundFromFile: whether a recording has sound, from its header alone.
#include "recovery/recfile/SoundInfo.h"

#include "recovery/recfile/TavTables.h"

// Lets the header's audio count alone decide; zero, a negative count and every failure give 0.
int GetSoundFromFile(const std::string& path) {
  CTavFile file;
  _struct_file_header header;
  if (!file.Open(path, CTavFile::Mode::ReadOnly) || !ReadFileHeader(file, header)) return 0;
  return header.audio_count > 0 ? 1 : 0;
}

int SoundOfRegion(const CTavHeaderRegion& region) {
  // A failed region read falls back to the disk; a region in any other state but Read gives 0.
  if (region.GetState() == CTavHeaderRegion::State::Failed) return GetSoundFromFile(region.Path());
  _struct_file_header header;
  if (region.GetState() != CTavHeaderRegion::State::Read || !ReadFileHeader(region, header)) return 0;
  return header.audio_count > 0 ? 1 : 0;
}
