// DecodeJpegToYuv on the libjpeg release 6b interface. Library errors end
// in our own error exit, which jumps back to the decode's entry; nothing
// with a destructor lives between that entry and the library calls.
#include "recovery/recfile/JpegDecode.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>

#include "recovery/recfile/JpegMemorySource.h"

namespace {

struct DecodeErrorManager {
  jpeg_error_mgr pub;  // first, so the library's pointer is ours
  std::jmp_buf jumpBack;
};

[[noreturn]] void ExitToDecode(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  auto* manager = reinterpret_cast<DecodeErrorManager*>(cinfo->err);
  std::longjmp(manager->jumpBack, 1);
}

// The library's messages (a damaged picture's error or warning) would go to
// standard error; a damaged recording is an answer here, not a message, so
// they go nowhere.
void DropMessage(j_common_ptr) {}

void ApplyOptions(jpeg_decompress_struct& cinfo, const _struct_jpeg_decode& decode) {
  // Colour pictures come out as YCbCr; a greyscale picture keeps its one
  // channel and gets neutral chroma.
  if (cinfo.jpeg_color_space != JCS_GRAYSCALE) cinfo.out_color_space = JCS_YCbCr;
  if (decode.full_quality != 1) {
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.two_pass_quantize = FALSE;
    cinfo.dither_mode = JDITHER_ORDERED;
    if (!cinfo.quantize_colors) cinfo.desired_number_of_colors = 216;
  }
  if (decode.scale_denom > 1) {
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned int>(decode.scale_denom);
  }
  if (decode.no_dither == 1) cinfo.dither_mode = JDITHER_NONE;
}

// Converts two decoded rows into two luma rows and one row of each chroma
// plane: every 2 x 2 block gives the mean of its four samples.
void StoreRowPair(JSAMPARRAY rows, int components, int32_t width, bool grey, uint8_t* luma, uint8_t* cb,
                  uint8_t* cr) {
  for (int32_t r = 0; r < 2; ++r) {
    for (int32_t x = 0; x < width; ++x) luma[r * width + x] = rows[r][static_cast<ptrdiff_t>(x) * components];
  }
  for (int32_t x = 0; x + 1 < width; x += 2) {
    if (grey || components < 3) {
      cb[x / 2] = 128;
      cr[x / 2] = 128;
      continue;
    }
    for (int channel = 1; channel <= 2; ++channel) {
      const unsigned sum = rows[0][x * 3 + channel] + rows[0][(x + 1) * 3 + channel] +
                           rows[1][x * 3 + channel] + rows[1][(x + 1) * 3 + channel];
      (channel == 1 ? cb : cr)[x / 2] = static_cast<uint8_t>(sum >> 2);
    }
  }
}

struct DecodeState {
  jpeg_decompress_struct cinfo{};
  DecodeErrorManager error{};
  uint8_t* volatile picture = nullptr;  // read again after a jump back
};

// The library's standard error manager with our exit and no messages.
void InstallErrorManager(DecodeState& state) {
  state.cinfo.err = jpeg_std_error(&state.error.pub);
  state.error.pub.error_exit = ExitToDecode;
  state.error.pub.output_message = DropMessage;
}

// Header, options and the start of decompression, shared by the decode and
// the size probe so both fail alike up to here; errors leave by longjmp.
int StartDecode(DecodeState& state, const _struct_jpeg_decode& decode) {
  jpeg_decompress_struct& cinfo = state.cinfo;
  InstallJpegMemorySource(&cinfo, decode.data, static_cast<size_t>(decode.data_length));
  jpeg_read_header(&cinfo, TRUE);
  ApplyOptions(cinfo, decode);
  // The stated size comes from the file: refuse an absurd one before the
  // library sets up its buffers for it.
  jpeg_calc_output_dimensions(&cinfo);
  if (cinfo.output_width > static_cast<JDIMENSION>(kMaxJpegDecodeSide) ||
      cinfo.output_height > static_cast<JDIMENSION>(kMaxJpegDecodeSide)) {
    return -1;
  }
  jpeg_start_decompress(&cinfo);
  return 0;
}

// Runs the library from header to finish; errors leave by longjmp.
int RunDecode(DecodeState& state, _struct_jpeg_decode& decode) {
  jpeg_decompress_struct& cinfo = state.cinfo;
  if (StartDecode(state, decode) != 0) return -1;

  const int components = cinfo.output_components;
  const int32_t width = static_cast<int32_t>(cinfo.output_width);
  int32_t height = static_cast<int32_t>(cinfo.output_height);
  JSAMPARRAY rows =
      (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                 static_cast<JDIMENSION>(width) * static_cast<JDIMENSION>(components), 2);
  height &= ~1;

  const int32_t lumaSize = width * height;
  const int32_t pictureSize = lumaSize * 3 / 2;
  uint8_t* picture = new (std::nothrow) uint8_t[pictureSize > 0 ? pictureSize : 1];
  if (picture == nullptr) return -1;
  state.picture = picture;
  uint8_t* cbPlane = picture + lumaSize;
  uint8_t* crPlane = cbPlane + lumaSize / 4;
  while (static_cast<int32_t>(cinfo.output_scanline) < height) {
    const int32_t y = static_cast<int32_t>(cinfo.output_scanline);
    jpeg_read_scanlines(&cinfo, &rows[0], 1);
    jpeg_read_scanlines(&cinfo, &rows[1], 1);
    const int32_t chromaOffset = (y / 2) * (width / 2);
    StoreRowPair(rows, components, width, decode.grey == 1, picture + static_cast<ptrdiff_t>(y) * width,
                 cbPlane + chromaOffset, crPlane + chromaOffset);
  }
  // The last row of an odd height is read and dropped, so the library
  // sees every row delivered and finishes cleanly.
  while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, &rows[0], 1);
  jpeg_finish_decompress(&cinfo);

  decode.picture = picture;
  state.picture = nullptr;
  decode.picture_size = pictureSize;
  decode.width = width;
  decode.height = height;
  decode.image_width = static_cast<int32_t>(cinfo.image_width);
  decode.image_height = static_cast<int32_t>(cinfo.image_height);
  return 0;
}

// True when no marker but RST0-7 comes before the first end-of-image marker
// in `rest` followed by the source's false end (FF D9). The entropy decoder
// only warns at any marker, and the end of the decode reads the markers that
// follow the scan: restart and end-of-image markers are skipped or end it;
// any other (a second SOI, SOF or SOS, a damaged table, an unknown marker)
// may raise an error there.
bool OnlyRestartsBeforeEnd(const uint8_t* rest, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const void* mark = std::memchr(rest + i, 0xFF, length - i);
    if (mark == nullptr) return true;
    i = static_cast<size_t>(static_cast<const uint8_t*>(mark) - rest);
    size_t j = i + 1;
    while (j < length && rest[j] == 0xFF) ++j;  // fill bytes
    if (j == length) return true;               // the false end follows
    const uint8_t code = rest[j];
    if (code == 0xD9) return true;
    if (code != 0x00 && (code < 0xD0 || code > 0xD7)) return false;
    i = j;
  }
  return true;
}

// The probe after StartDecode: the size the decode would give, where the
// rest of the decode provably cannot fail. Only errors end a decode (our
// error exit); warnings such as corrupt data or a premature end are only
// counted by the library's standard message routine and the decode goes on. After the start
// of one sequential Huffman-coded scan, the library raises errors only at
// markers: the entropy decoder merely warns at any marker and fills the rest
// of the picture, and the markers after the scan are read at the finish.
int RunProbe(DecodeState& state, const _struct_jpeg_decode& decode, int32_t& width, int32_t& height) {
  jpeg_decompress_struct& cinfo = state.cinfo;
  if (StartDecode(state, decode) != 0) return kJpegSizeFails;
  // One sequential Huffman-coded scan: everything after the start is the
  // entropy decoder and the markers after the scan.
  if (cinfo.progressive_mode || cinfo.arith_code || cinfo.comps_in_scan != cinfo.num_components ||
      jpeg_has_multiple_scans(&cinfo)) {
    return kJpegSizeUndecided;
  }
  const uint8_t* rest = nullptr;
  size_t length = 0;
  JpegMemorySourceRest(&cinfo, rest, length);
  if (!OnlyRestartsBeforeEnd(rest, length)) return kJpegSizeUndecided;
  width = static_cast<int32_t>(cinfo.output_width);
  height = static_cast<int32_t>(cinfo.output_height) & ~1;
  return 0;
}

}  // namespace

int ProbeJpegSize(const uint8_t* data, int32_t length, int32_t& width, int32_t& height) {
  if (data == nullptr || length <= 0) return kJpegSizeFails;
  _struct_jpeg_decode decode{};
  decode.data = data;
  decode.data_length = length;
  DecodeState state{};
  InstallErrorManager(state);
  if (setjmp(state.error.jumpBack) != 0) {
    jpeg_destroy_decompress(&state.cinfo);
    return kJpegSizeFails;
  }
  jpeg_CreateDecompress(&state.cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
  const int result = RunProbe(state, decode, width, height);
  jpeg_destroy_decompress(&state.cinfo);
  return result;
}

int DecodeJpegToYuv(_struct_jpeg_decode& decode) {
  if (decode.data == nullptr || decode.data_length <= 0) return -1;
  DecodeState state{};
  InstallErrorManager(state);
  if (setjmp(state.error.jumpBack) != 0) {
    delete[] state.picture;
    jpeg_destroy_decompress(&state.cinfo);
    return -1;
  }
  jpeg_CreateDecompress(&state.cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
  const int result = RunDecode(state, decode);
  delete[] state.picture;
  jpeg_destroy_decompress(&state.cinfo);
  return result;
}

void ReleaseJpegPicture(_struct_jpeg_decode& decode) {
  delete[] decode.picture;
  decode.picture = nullptr;
}
