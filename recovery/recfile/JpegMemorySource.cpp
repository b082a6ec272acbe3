// The libjpeg memory data source: the decoder reads a block of memory in
// 4096-byte transfers and ends with a false end-of-image marker.
#include "recovery/recfile/JpegMemorySource.h"

#include <cstring>

#include <jerror.h>

namespace {

constexpr size_t kTransferSize = 4096;

struct MemorySource {
  jpeg_source_mgr pub;  // first, so the library's pointer is ours
  const uint8_t* data;
  size_t length;
  size_t position;
  JOCTET* buffer;
  bool startOfData;  // nothing handed over since the start
  bool falseEnd;     // the buffer holds the false end-of-image marker
};

MemorySource* SourceOf(j_decompress_ptr cinfo) { return reinterpret_cast<MemorySource*>(cinfo->src); }

void InitSource(j_decompress_ptr cinfo) {
  MemorySource* source = SourceOf(cinfo);
  source->position = 0;
  source->startOfData = true;
  source->falseEnd = false;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  MemorySource* source = SourceOf(cinfo);
  const size_t left = source->length - source->position;
  size_t count = left < kTransferSize ? left : kTransferSize;
  if (count == 0) {
    if (source->startOfData) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    // The data ends inside the picture: warn and hand over a false end
    // marker, so the library completes the picture with what it has.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->buffer[0] = static_cast<JOCTET>(0xFF);
    source->buffer[1] = static_cast<JOCTET>(JPEG_EOI);
    count = 2;
    source->falseEnd = true;
  } else {
    std::memcpy(source->buffer, source->data + source->position, count);
    source->position += count;
    source->falseEnd = false;
  }
  source->pub.next_input_byte = source->buffer;
  source->pub.bytes_in_buffer = count;
  source->startOfData = false;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  MemorySource* source = SourceOf(cinfo);
  if (count <= 0) return;
  size_t remaining = static_cast<size_t>(count);
  while (remaining > source->pub.bytes_in_buffer) {
    remaining -= source->pub.bytes_in_buffer;
    FillInputBuffer(cinfo);
  }
  source->pub.next_input_byte += remaining;
  source->pub.bytes_in_buffer -= remaining;
}

void TermSource(j_decompress_ptr) {}

}  // namespace

void InstallJpegMemorySource(j_decompress_ptr cinfo, const uint8_t* data, size_t length) {
  if (cinfo->src == nullptr) {
    auto* source = static_cast<MemorySource*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(MemorySource)));
    source->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kTransferSize));
    cinfo->src = &source->pub;
  }
  MemorySource* source = SourceOf(cinfo);
  source->pub.init_source = InitSource;
  source->pub.fill_input_buffer = FillInputBuffer;
  source->pub.skip_input_data = SkipInputData;
  source->pub.resync_to_restart = jpeg_resync_to_restart;
  source->pub.term_source = TermSource;
  source->pub.bytes_in_buffer = 0;
  source->pub.next_input_byte = nullptr;
  source->data = data;
  source->length = length;
  source->position = 0;
  source->startOfData = true;
  source->falseEnd = false;
}

void JpegMemorySourceRest(j_decompress_ptr cinfo, const uint8_t*& rest, size_t& length) {
  const MemorySource* source = SourceOf(cinfo);
  // The transfer buffer holds a copy of the bytes just before `position`.
  if (source->falseEnd || source->pub.bytes_in_buffer > source->position) {
    rest = nullptr;
    length = 0;
    return;
  }
  const size_t at = source->position - source->pub.bytes_in_buffer;
  rest = source->data + at;
  length = source->length - at;
}
