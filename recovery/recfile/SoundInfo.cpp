// GetSoundFromFile: whether a recording has sound, from its header alone.
#include "recovery/recfile/FileInfo.h"

int GetSoundFromFile(const std::string& path) {
  CTavFile file;
  _struct_file_header header;
  if (!file.Open(path, CTavFile::Mode::ReadOnly) || !ReadFileHeader(file, header)) return 0;
  return header.audio_count > 0 ? 1 : 0;
}
