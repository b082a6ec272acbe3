/*
 * Pins down the byte layout of the recording's header and index entries, the time conversions, the
 * growth of the buffer, the codes of CheckTavFile and the stored header sum. The file tests share
 * one path: a recording is generated in memory, serialized, altered as bytes, written to a scratch
 * folder and passed to the function by its path or as an open file. Several then read the file
 * back, because the check must leave it unchanged and WriteHeaderSum may alter only the four bytes
 * of the sum.
 */
#include <cstring>

#include "recovery/recfile/TavBuffer.h"
#include "recovery/recfile/TavCheck.h"
#include "recovery/recfile/TavFile.h"
#include "recovery/recfile/TavTables.h"
#include "tests/recovery/recfile/TavTestSupport.h"

using tavgen::Codec;
using tavgen::Damage;
using testsupport::ScratchFolder;
using testsupport::SmallSpec;

// Nearly every byte has a value of its own, so a swapped, shifted or wrongly ordered field shows
// up in the comparison.
TEST(TavRecordsTest, HeaderFieldsSitAtTheirLittleEndianOffsets) {
  _struct_file_header header;
  header.data_offset = 0x01020304;
  header.codec = 2;
  header.reserved1[0] = 0xAA;
  header.file_start = 0x1122334455667788ull;
  header.file_end = 0x99AABBCCDDEEFF00ull;
  header.reserved2[3] = 0xBB;
  header.stream_info[31] = 0xCC;
  header.video_count = -2;
  header.audio_count = 0x0A0B0C0D;
  uint8_t bytes[kTavHeaderSize];
  EncodeFileHeader(header, bytes);
  const uint8_t expectStart[] = {0x04, 0x03, 0x02, 0x01, 0x02, 0xAA, 0x00, 0x00,
                                 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
  EXPECT_EQ(0, std::memcmp(bytes, expectStart, sizeof expectStart));
  // file_end fills bytes 16 to 23 with its low byte first, reserved2 ends at 27 and stream_info at
  // 59, which puts the two counts at 60 and 64.
  EXPECT_EQ(0x00, bytes[16]);
  EXPECT_EQ(0x99, bytes[23]);
  EXPECT_EQ(0xBB, bytes[27]);
  EXPECT_EQ(0xCC, bytes[59]);
  const uint8_t expectCounts[] = {0xFE, 0xFF, 0xFF, 0xFF, 0x0D, 0x0C, 0x0B, 0x0A};
  EXPECT_EQ(0, std::memcmp(bytes + 60, expectCounts, sizeof expectCounts));

  // The round trip is compared as encoded bytes, so reserved fields are covered and padding inside
  // the struct cannot disturb the result.
  _struct_file_header back;
  DecodeFileHeader(bytes, back);
  uint8_t again[kTavHeaderSize];
  EncodeFileHeader(back, again);
  EXPECT_EQ(0, std::memcmp(bytes, again, sizeof bytes));
}

TEST(TavRecordsTest, IndexEntriesKeepReservedBytesAndFieldOrder) {
  _struct_video_index video;
  video.offset = 1;
  video.size = 0x100;
  video.time = 0x0102030405060708ull;
  std::memcpy(video.reserved, "\x01\x02\x03\x04", 4);
  video.extra_frames = 99;
  uint8_t bytes[kTavVideoIndexSize];
  EncodeVideoIndex(video, bytes);
  const uint8_t expect[] = {1, 0, 0, 0, 0, 1, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1, 1, 2, 3, 4, 99, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(bytes, expect, sizeof expect));

  // The audio entry is decoded from the video entry's bytes, because offset, size, time and
  // reserved lie at the same places in both; extra_frames follows them in the video entry alone.
  _struct_audio_index audio;
  DecodeAudioIndex(expect, audio);
  EXPECT_EQ(1, audio.offset);
  EXPECT_EQ(0x100, audio.size);
  EXPECT_EQ(0x0102030405060708ull, audio.time);
  EXPECT_EQ(0, std::memcmp(audio.reserved, "\x01\x02\x03\x04", 4));
}

TEST(TavTimeTest, TextsAndFileTimesConvertExactly) {
  struct Case {
    const char* text;
    TavFileTime time;
  };
  // Times count units of 100 ns from the start of 1601, so a millisecond is 10000 units: the 009
  // at the end of the third text appears as the final 90000. The 1970 value is 11644473600 seconds
  // times 10000000.
  const Case cases[] = {
      {"16010101000000000", 0},
      {"19700101000000000", 116444736000000000ull},
      {"20230309070504009", 133228191040090000ull},
      {"20240229235959999", 133537247999990000ull},
      {"99991231235959999", 2650467743999990000ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.time, ParseTimeText(c.text));
    EXPECT_EQ(c.text, FormatTimeText(c.time));
  }
  EXPECT_EQ(MakeFileTime(2023, 3, 9, 7, 5, 4, 9), ParseTimeText("20230309070504009"));
}

TEST(TavTimeTest, MalformedTextsGiveZero) {
  // In order: empty, one digit short, one too many, a letter, month 13, 29 February in 2023 and in
  // 1900, hour 24, and a year before 1601. Zero is also the valid result for the first moment of
  // 1601, so it does not by itself prove a malformed text.
  for (const char* text :
       {"", "2023030907050400", "202303090705040091", "2023030907050400x", "20231309070504009",
        "20230229070504009", "19000229000000000", "20230309240000000", "16001231235959999"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(0u, ParseTimeText(text));
  }
  EXPECT_NE(0u, ParseTimeText("20000229000000000"));  // a leap day of a 400-year
}

TEST(TavTimeTest, FieldsWiderThanTheirWidthKeepTheirLastDigits) {
  // Each field is cut to its own width, so an oversized one cannot push the others along: year
  // 12345 becomes 2345, month 101 becomes 01 and 1123 milliseconds become 123.
  EXPECT_EQ("23450102030405006", FormatTimeText(TavTimeFields{12345, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ("20240105131559123", FormatTimeText(TavTimeFields{2024, 101, 5, 13, 15, 59, 1123}));
  // The largest FILETIME lies in year 60056 and still formats as 17 digits.
  EXPECT_EQ(17u, FormatTimeText(~TavFileTime{0}).size());
}

TEST(TavTimeTest, AddMillisecondsHoldsAtTheEndsOfTheRange) {
  const TavFileTime noon = ParseTimeText("20240105120000000");
  EXPECT_EQ("20240105120000999", FormatTimeText(AddMilliseconds(noon, 999)));
  EXPECT_EQ("20240105115959500", FormatTimeText(AddMilliseconds(noon, -500)));
  // One millisecond is 10000 units, more than the 5 left before the maximum, so the result stops
  // there instead of wrapping. Likewise 5 units minus a millisecond stops at 0. INT64_MIN needs
  // care because its negation does not fit in an int64_t.
  EXPECT_EQ(~TavFileTime{0}, AddMilliseconds(~TavFileTime{0} - 5, 1));
  EXPECT_EQ(0u, AddMilliseconds(5, -1));
  EXPECT_EQ(~TavFileTime{0}, AddMilliseconds(noon, INT64_MAX));
  EXPECT_EQ(0u, AddMilliseconds(noon, INT64_MIN));
}

TEST(TavBufferTest, GrowsInStepsOf1024AndKeepsALargeEnoughBuffer) {
  TavBuffer buffer;
  EXPECT_EQ(0, ReserveBuffer(1, buffer));
  EXPECT_EQ(1024u, buffer.capacity);
  buffer.get()[0] = 0x5A;
  const uint8_t* first = buffer.get();
  // A request that still fits must keep the same memory, so pointers into the buffer remain valid.
  // 1025 exceeds the capacity and rounds up to 2048; the old contents survive the growth.
  EXPECT_EQ(0, ReserveBuffer(1024, buffer));
  EXPECT_EQ(first, buffer.get());
  EXPECT_EQ(0, ReserveBuffer(1025, buffer));
  EXPECT_EQ(2048u, buffer.capacity);
  EXPECT_EQ(0x5A, buffer.get()[0]);
  EXPECT_EQ(0, ReserveBuffer(100, buffer));
  EXPECT_EQ(2048u, buffer.capacity);

  // A refused size also releases the buffer already held, so after -1 the earlier contents are
  // gone and the capacity is zero.
  EXPECT_EQ(-1, ReserveBuffer(kTavMaxBufferSize + 1, buffer));
  EXPECT_EQ(0u, buffer.capacity);
  EXPECT_EQ(nullptr, buffer.get());

  ASSERT_EQ(0, ReserveBuffer(10, buffer));
  FreeBuffer(buffer);
  EXPECT_EQ(nullptr, buffer.get());
  EXPECT_EQ(0u, buffer.capacity);
}

// CheckTavFile over generated files, sound and damaged.
struct CheckCase {
  const char* name;
  Codec codec;
  // Number of audio entries to generate; with 0 the recording has video only.
  int audio;
  Damage damage;
  // Its meaning depends on the damage, for example the number of bytes appended by TrailingBytes;
  // other kinds are given 0.
  int param;
  // 0 is a sound file, -1 one whose header cannot be read, -2 one with an unusable header or
  // table, and -3 one that is usable but whose end or length does not agree with its entries.
  int expected;
};

class CheckTavFileTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckTavFileTest, GivesTheCodeOfTheFile) {
  const CheckCase& c = GetParam();
  ScratchFolder folder;
  std::vector<uint8_t> bytes =
      tavgen::SerializeRecording(tavgen::MakeRecording(SmallSpec(c.codec, 6, c.audio)));
  // Stops if the damage could not be applied; otherwise the case would test an undamaged file.
  ASSERT_TRUE(tavgen::ApplyDamage(bytes, c.damage, c.param));
  const std::string path = folder.File("00_1.tav");
  ASSERT_EQ(0, tavgen::WriteBytes(path, bytes));
  EXPECT_EQ(c.expected, CheckTavFile(path));
  EXPECT_EQ(bytes, tavgen::ReadBytes(path));  // the check never writes
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    GeneratedFiles, CheckTavFileTest,
    ::testing::Values(CheckCase{"SoundJpeg", Codec::Jpeg, 0, Damage::None, 0, 0},
                      CheckCase{"SoundMpeg4WithAudio", Codec::Mpeg4, 4, Damage::None, 0, 0},
                      CheckCase{"SoundH264WithAudio", Codec::H264, 3, Damage::None, 0, 0},
                      CheckCase{"JpegWithDataOffsetOfH264", Codec::Jpeg, 0, Damage::WrongDataOffset, 0, -2},
                      CheckCase{"UnknownCodec", Codec::H264, 0, Damage::WrongCodec, 0, -2},
                      CheckCase{"EntryStartsOneByteLate", Codec::Jpeg, 0, Damage::BrokenChain, 2, -2},
                      CheckCase{"AbsurdCount", Codec::Jpeg, 0, Damage::AbsurdCount, 0, -2},
                      // A negative count describes no entries: the data is then more than described.
                      CheckCase{"NegativeCount", Codec::Mpeg4, 0, Damage::NegativeCount, 0, -3},
                      CheckCase{"HeaderRegionOnly", Codec::H264, 0, Damage::HeaderOnly, 0, -2},
                      CheckCase{"ShortHeader", Codec::Jpeg, 0, Damage::ShortHeader, 0, -1},
                      CheckCase{"FileEndZero", Codec::Jpeg, 0, Damage::FileEndZero, 0, -3},
                      CheckCase{"TenTrailingBytes", Codec::Mpeg4, 2, Damage::TrailingBytes, 10, -3},
                      CheckCase{"TablesBeyondData", Codec::H264, 2, Damage::TablesBeyondData, 2, -3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckTavFileEdgesTest, FileWithoutEntries) {
  ScratchFolder folder;
  tavgen::Recording empty = tavgen::MakeRecording(SmallSpec(Codec::Mpeg4, 0));
  // Gives the recording an end equal to its start, since a zero file_end leads to -3 on its own
  // and would blur what the length does.
  empty.header.file_end = empty.header.file_start;
  std::vector<uint8_t> bytes = tavgen::SerializeRecording(empty);
  ASSERT_EQ(4096u, bytes.size());
  const std::string path = folder.File("00_1.tav");
  ASSERT_EQ(0, tavgen::WriteBytes(path, bytes));
  EXPECT_EQ(-2, CheckTavFile(path));  // no longer than data_offset
  // One byte beyond data_offset makes the file long enough to examine, but no entry describes that
  // byte, so the code changes from -2 to -3.
  bytes.push_back(0);
  ASSERT_EQ(0, tavgen::WriteBytes(path, bytes));
  EXPECT_EQ(-3, CheckTavFile(path));
  EXPECT_EQ(-1, CheckTavFile(folder.File("missing.tav")));
}

TEST(CheckTavFileEdgesTest, NegativeOffsetsThatMissTheLengthAreDamage) {
  ScratchFolder folder;
  std::vector<uint8_t> bytes = tavgen::SerializeRecording(tavgen::MakeRecording(SmallSpec(Codec::H264, 3)));
  // A chain that holds but starts before the data area.
  for (int i = 0; i < 3; ++i) {
    _struct_video_index row = testsupport::VideoRowOf(bytes, i);
    // All three entries move by the same amount, so each still starts where the one before it
    // ends. Only the end of the last entry, compared with the file length, gives the damage away.
    row.offset -= 100000;
    testsupport::SetVideoRow(bytes, i, row);
  }
  const std::string path = folder.File("00_1.tav");
  ASSERT_EQ(0, tavgen::WriteBytes(path, bytes));
  EXPECT_EQ(-3, CheckTavFile(path));
}

TEST(WriteHeaderSumTest, SumsTheHeaderRegionUpToTheSum) {
  ScratchFolder folder;
  tavgen::Recording empty = tavgen::MakeRecording(SmallSpec(Codec::Mpeg4, 0));
  // Data sizes would add non-zero bytes to the region, and the expected sum could then no longer
  // be taken from the header alone.
  empty.with_data_sizes = false;
  std::vector<uint8_t> bytes = tavgen::SerializeRecording(empty);
  // The ten bytes behind the region must stay out of the sum; counting them would add 10 * 0x77 =
  // 1190.
  bytes.resize(4096 + 10, 0x77);
  // Counting the old sum would add 4 * 255 = 1020, so this shows that adding stops at byte 4092.
  std::memset(bytes.data() + 4092, 0xFF, 4);  // a stale sum
  const std::string path = folder.File("00_1.tav");
  ASSERT_EQ(0, tavgen::WriteBytes(path, bytes));
  {
    // The inner block ends the file object before the bytes are read back.
    CTavFile file;
    ASSERT_TRUE(file.Open(path, CTavFile::Mode::ReadWrite));
    EXPECT_EQ(0, WriteHeaderSum(file));
  }
  const std::vector<uint8_t> after = tavgen::ReadBytes(path);
  // Only the header is non-zero in this region, so the sum is the header's.
  EXPECT_EQ(testsupport::ByteSum(bytes, kTavHeaderSize), testsupport::StoredHeaderSum(after));
  std::vector<uint8_t> expected = bytes;
  // Takes over just the new sum, so the comparison shows that no other byte of the file changed.
  std::memcpy(expected.data() + 4092, after.data() + 4092, 4);
  EXPECT_EQ(expected, after);
}

TEST(WriteHeaderSumTest, FailsWithoutAHeaderOrRegion) {
  ScratchFolder folder;
  const std::string path = folder.File("00_1.tav");
  std::vector<uint8_t> bytes = tavgen::SerializeRecording(tavgen::MakeRecording(SmallSpec(Codec::Jpeg, 1)));
  bytes.resize(1000);  // header present, region of 65536 bytes is not
  ASSERT_EQ(0, tavgen::WriteBytes(path, bytes));
  CTavFile file;
  ASSERT_TRUE(file.Open(path, CTavFile::Mode::ReadWrite));
  EXPECT_EQ(-1, WriteHeaderSum(file));
  // A failed call must leave the file as it was, with no sum written and no growth to the missing
  // region.
  EXPECT_EQ(bytes, tavgen::ReadBytes(path));
}

// The scratch folders of a test run share one folder per process, which goes
// with the last of them: a run leaves nothing in the temporary folder.
TEST(ScratchFolderTest, TheLastFolderTakesTheSharedFolderWithIt) {
  std::filesystem::path shared;
  {
    testsupport::ScratchFolder folder;
    // The file lies in its own scratch folder inside the shared one, hence two steps up. The test
    // relies on no other ScratchFolder being alive in the process, since that one would keep the
    // shared folder in place.
    shared = std::filesystem::path(folder.File("x")).parent_path().parent_path();
    EXPECT_TRUE(std::filesystem::exists(shared));
  }
  EXPECT_FALSE(std::filesystem::exists(shared));
}
