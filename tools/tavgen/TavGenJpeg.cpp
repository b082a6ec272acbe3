// Real JPEG pictures through libjpeg (6b interface), written to memory.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "tools/tavgen/TavGen.h"
#include "tools/tavgen/TavGenRandom.h"

namespace tavgen {
namespace {

// Paints a test picture and compresses it to JPEG bytes in a vector. EncodeJpegPicture gets the
// pixels from MakePixels and hands them to Compress, which drives libjpeg through two sets of
// callbacks: the destination functions grow the vector as output arrives and trim it at the end,
// and ErrorExit turns a fatal libjpeg error into a jump back into Compress. A failure reaches the
// caller as an empty vector.
constexpr size_t kDestinationChunk = 16384;

// `manager` must stay the first member: libjpeg keeps a pointer to it, and the callbacks cast that
// pointer back to the whole struct. `bytes` is borrowed from EncodeJpegPicture.
struct VectorDestination {
  jpeg_destination_mgr manager;
  std::vector<uint8_t>* bytes;
};

void InitDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
  dest->bytes->resize(kDestinationChunk);
  dest->manager.next_output_byte = dest->bytes->data();
  dest->manager.free_in_buffer = dest->bytes->size();
}

// libjpeg calls this when the buffer is full, so the whole vector counts as used: 16384 bytes grow
// to 32768 and writing goes on at 16384. The resize may move the storage, so the write pointer is
// taken afresh.
boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
  const size_t used = dest->bytes->size();
  dest->bytes->resize(used + kDestinationChunk);
  dest->manager.next_output_byte = dest->bytes->data() + used;
  dest->manager.free_in_buffer = kDestinationChunk;
  return TRUE;
}

// Cuts off the unused tail: 32768 bytes with 6000 still free leave a picture of 26768.
void TermDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
  dest->bytes->resize(dest->bytes->size() - dest->manager.free_in_buffer);
}

struct ErrorManager {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg does not expect error_exit to return, so control leaves through the jump.
void ErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }

void OutputMessage(j_common_ptr) {}

// A picture that differs from index to index: a gradient, a square that moves
// with the index and seeded noise per 8x8 block, so picture sizes differ.
std::vector<uint8_t> MakePixels(int width, int height, int index, uint32_t seed) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  // The seed fills the upper 32 bits and the index the lower, so seed 1 with index 2 and seed 2
  // with index 1 start differently.
  Random random((uint64_t{seed} << 32) ^ static_cast<uint32_t>(index) ^ 0x5A17u);
  const int blocksX = (width + 7) / 8;
  std::vector<int> noise(static_cast<size_t>(blocksX) * static_cast<size_t>((height + 7) / 8));
  for (int& value : noise) value = random.Between(-40, 40);
  // The modulus keeps the 16-pixel square inside the picture: at width 320, index 50 gives 350 %
  // 304 = 46. Widths up to 16 use 1, which avoids a modulus of zero and pins the square to the
  // left edge.
  const int squareX = (index * 7) % (width > 16 ? width - 16 : 1);
  const int squareY = (index * 5) % (height > 16 ? height - 16 : 1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int block = noise[static_cast<size_t>(y / 8) * blocksX + x / 8];
      const bool inSquare = x >= squareX && x < squareX + 16 && y >= squareY && y < squareY + 16;
      uint8_t* pixel = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3];
      auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
      pixel[0] = inSquare ? 250 : clamp(x * 255 / width + block);
      pixel[1] = inSquare ? 30 : clamp(y * 255 / height - block);
      pixel[2] = clamp(128 + block + ((x ^ y) & 15));
    }
  }
  return rgb;
}

// Kept apart from the caller so no object with a destructor lives across the
// setjmp.
bool Compress(jpeg_compress_struct& cinfo, ErrorManager& error, VectorDestination& dest,
              const std::vector<uint8_t>& rgb, int width, int height, int quality) {
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = ErrorExit;
  error.manager.output_message = OutputMessage;
  // Set before jpeg_create_compress, because that call can already fail. The caller's zeroed
  // `cinfo` lets the destroy call cope with an object that was never fully created.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  dest.manager.init_destination = InitDestination;
  dest.manager.empty_output_buffer = EmptyOutputBuffer;
  dest.manager.term_destination = TermDestination;
  cinfo.dest = &dest.manager;
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space and include a quality, so they come after the one and
  // before the other.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row =
        const_cast<JSAMPROW>(&rgb[static_cast<size_t>(cinfo.next_scanline) * static_cast<size_t>(width) * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeJpegPicture(int width, int height, int index, uint32_t seed, int quality) {
  // The upper limit bounds the pixel buffer at 8192 * 8192 * 3 = 201326592 bytes.
  if (width < 1 || height < 1 || width > 8192 || height > 8192) return {};
  const std::vector<uint8_t> rgb = MakePixels(width, height, index, seed);
  std::vector<uint8_t> bytes;
  jpeg_compress_struct cinfo{};
  ErrorManager error{};
  VectorDestination dest{};
  dest.bytes = &bytes;
  if (!Compress(cinfo, error, dest, rgb, width, height, quality)) return {};
  return bytes;
}

}  // namespace tavgen
