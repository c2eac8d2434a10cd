// The pieces of `vxa convert` and `vxa decode --png`: the YUV4MPEG2 reader, the PNG
// writer and the conversion of one picture into a destination buffer.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "player/codec/pixel_format.h"
#include "player/encoder/movie_writer.h"
#include "player/encoder/plane_writer.h"
#include "player/encoder/video_frame_writer.h"
#include "tools/vxa/convert_picture.h"
#include "tools/vxa/convert_png_writer.h"
#include "tools/vxa/convert_y4m_reader.h"
#include "tools/vxa/subcommands.h"

namespace vx {
namespace {

// A 5 x 3 stream: picture k has luma 10k + i, Cb 100 + k, Cr 200 + k.
std::string TwoPictureStream(const std::string& extra_header = "") {
  // Each FRAME holds 15 luma bytes, then 6 Cb and 6 Cr bytes, because 4:2:0 chroma of a 5 x 3
  // picture rounds up to 3 x 2. The extra header text goes before the newline, so it joins the
  // header's tags.
  std::string stream = "YUV4MPEG2 W5 H3 F25:1 Ip A1:1 C420jpeg" + extra_header + "\n";
  for (int k = 0; k < 2; ++k) {
    stream += "FRAME\n";
    // Picture 1's luma runs from 10 to 24, so its last sample is 24, which the first reader test
    // checks.
    for (int i = 0; i < 15; ++i) stream += char(10 * k + i);
    stream += std::string(6, char(100 + k)) + std::string(6, char(200 + k));
  }
  return stream;
}

// Feeds a string to the reader through a stream. The tests treat an empty returned message as
// success.
std::string Read(const std::string& stream, uint32_t index, Y4mPicture* picture) {
  std::istringstream in(stream);
  return ReadY4mPicture(in, index, picture);
}

TEST(Y4mReaderTest, ReadsTheChosenPicture) {
  Y4mPicture picture;
  // Index 1 makes the reader skip all of picture 0 first, so a wrong picture size would show up
  // here as wrong samples.
  ASSERT_EQ(Read(TwoPictureStream(), 1, &picture), "");
  EXPECT_EQ(picture.width, 5u);
  EXPECT_EQ(picture.height, 3u);
  ASSERT_EQ(picture.luma.size(), 15u);
  EXPECT_EQ(picture.luma[14], 24);
  EXPECT_EQ(picture.cb, std::vector<uint8_t>(6, 101));
  EXPECT_EQ(picture.cr, std::vector<uint8_t>(6, 201));
}

TEST(Y4mReaderTest, MonochromeGivesNeutralChroma) {
  Y4mPicture picture;
  // A 2 x 2 mono frame carries only its four luma bytes. The reader still fills one chroma sample
  // per plane, set to the neutral 128.
  ASSERT_EQ(Read("YUV4MPEG2 W2 H2 Cmono\nFRAME\n\x01\x02\x03\x04", 0, &picture), "");
  EXPECT_EQ(picture.luma, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(picture.cb, std::vector<uint8_t>(1, 128));
}

TEST(Y4mReaderTest, RefusesWhatItCannotRead) {
  const std::string stream = TwoPictureStream();
  // In order, the cases are: a wrong magic word, no height, the unsupported C444 layout, zero
  // width, an overlong width, a width that is not a number, a picture past the end, a stream one
  // byte short, and a header with no newline in the next 5000 characters. The 40-byte cut keeps
  // the 39-byte header line plus one byte of the first FRAME, so the stream ends while picture 0
  // is being skipped.
  struct Case {
    std::string stream;
    uint32_t index;
  } cases[] = {
      {"PNG\n", 0},
      {"YUV4MPEG2 W5\nFRAME\n", 0},
      {"YUV4MPEG2 W5 H3 C444\nFRAME\n", 0},
      {"YUV4MPEG2 W0 H3\nFRAME\n", 0},
      {"YUV4MPEG2 W99999999999 H3\nFRAME\n", 0},
      {"YUV4MPEG2 Wx H3\nFRAME\n", 0},
      {stream, 2},                                      // no such picture
      {stream.substr(0, stream.size() - 1), 1},         // cut short
      {stream.substr(0, 40), 1},                        // cut short while skipping
      {"YUV4MPEG2 W5 H3" + std::string(5000, ' '), 0},  // no end of line
  };
  // Each case only has to give some message; the text itself is not compared.
  for (const Case& c : cases) {
    Y4mPicture picture;
    EXPECT_NE(Read(c.stream, c.index, &picture), "") << c.stream.substr(0, 30);
  }
}

// PNG stores chunk lengths, image sizes and CRCs with the most significant byte first.
uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Reads the whole file. A file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The unnamed stream is closed, and so flushed, at the end of the statement, before any later read
// of the file.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The chunks of a PNG file after checking their CRCs; the rows inflated from IDAT.
struct PngChunks {
  // Chunk types in file order, so a test can check both which chunks appear and their sequence.
  std::vector<std::string> types;
  uint32_t width = 0, height = 0;
  // Inflated IDAT data: for each row, one filter byte followed by three bytes per pixel.
  std::vector<uint8_t> rows;
};

// Reports problems as gtest failures instead of returning them. On a short file or an overrunning
// chunk it returns whatever it has gathered so far.
PngChunks ReadChunks(const std::vector<uint8_t>& png) {
  PngChunks chunks;
  EXPECT_GT(png.size(), 8u);
  if (png.size() <= 8) return chunks;
  EXPECT_EQ(0, std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8));
  std::vector<uint8_t> idat;
  // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, which is 12 bytes
  // plus the data. So the loop needs 12 bytes left and steps by 12 + length.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = BigEndian32(&png[at]);
    // A length that points past the file stops the walk before anything is read beyond the vector.
    if (at + 12 + length > png.size()) {
      ADD_FAILURE() << "chunk runs past the file";
      return chunks;
    }
    const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
    chunks.types.push_back(type);
    // The CRC covers the type and the data but not the length. It is zlib's crc32 seeded with 0.
    EXPECT_EQ(BigEndian32(&png[at + 8 + length]), crc32(0, &png[at + 4], 4 + length)) << type;
    if (type == "IHDR") {
      chunks.width = BigEndian32(&png[at + 8]);
      chunks.height = BigEndian32(&png[at + 12]);
      EXPECT_EQ(png[at + 16], 8);  // bits per sample
      EXPECT_EQ(png[at + 17], 2);  // RGB
    }
    // assign replaces any earlier data, so the rows are inflated from the last IDAT chunk alone.
    if (type == "IDAT") idat.assign(&png[at + 8], &png[at + 8] + length);
    at += 12 + length;
  }
  // Expected inflated size: a 2 x 2 image gives (2 * 3 + 1) * 2 = 14 bytes. Inflating into exactly
  // this size and then comparing the size out checks that IDAT holds exactly that many bytes.
  chunks.rows.resize((size_t{chunks.width} * 3 + 1) * chunks.height);
  uLongf size = chunks.rows.size();
  EXPECT_EQ(uncompress(chunks.rows.data(), &size, idat.data(), idat.size()), Z_OK);
  EXPECT_EQ(size, chunks.rows.size());
  return chunks;
}

TEST(PngWriterTest, WritesChunksWithValidCrcsAndRawRows) {
  // Rows are 8 bytes apart but hold only two pixels, or 6 bytes, so the 99 padding bytes must not
  // reach the PNG.
  const uint8_t rgb[2][8] = {{1, 2, 3, 4, 5, 6, 99, 99}, {7, 8, 9, 10, 11, 12, 99, 99}};
  const PngChunks chunks = ReadChunks(EncodePng(&rgb[0][0], 8, 2, 2));
  EXPECT_EQ(chunks.types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(chunks.width, 2u);
  EXPECT_EQ(chunks.height, 2u);
  // Each inflated row starts with filter byte 0, followed by the pixel bytes unchanged.
  EXPECT_EQ(chunks.rows, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12}));
}

// Chroma planes are half the picture in each direction, rounded up, and set to neutral. For
// example, a 3 x 2 picture gets 2 x 1 chroma samples of 128.
Y4mPicture Flat(uint32_t width, uint32_t height, uint8_t y) {
  Y4mPicture picture;
  picture.width = width;
  picture.height = height;
  picture.luma.assign(width * height, y);
  const size_t chroma = size_t((width + 1) / 2) * ((height + 1) / 2);
  picture.cb.assign(chroma, 128);
  picture.cr.assign(chroma, 128);
  return picture;
}

TEST(ConvertPictureTest, WholeCopyIntoAZeroedBuffer) {
  const Y4mPicture picture = Flat(3, 2, 255);
  ConvertRequest request;
  request.format = kRgb32;
  // Mode 3 doubles the width only, so the 3 x 2 picture shows as 6 x 2. A pitch of 30 over 2 rows
  // gives the 60-byte buffer.
  request.mode = 3;
  request.pitch = 30;
  request.area = CopyArea{2, 0, 4, 1};  // source columns 1 and 2 of row 0
  std::vector<uint8_t> buffer;
  ASSERT_EQ(ConvertPicture(picture, nullptr, request, &buffer), "");
  ASSERT_EQ(buffer.size(), 60u);
  // Destination columns 2 to 5 of row 0 come from source columns 1 and 2. White (luma 255) gives
  // three 0xFF bytes per pixel, while the fourth byte stays 0, as does every byte outside the
  // area.
  std::vector<uint8_t> expected(60, 0);
  for (int x = 2; x < 6; ++x) std::memset(&expected[4 * x], 0xFF, 3);
  EXPECT_EQ(buffer, expected);
}

TEST(ConvertPictureTest, RefusesUnsafeOrInconsistentRequests) {
  const Y4mPicture picture = Flat(4, 4, 100);
  const Y4mPicture small_alpha = Flat(2, 2, 100);
  // The refused cases are, in order: format 16; mode 8; pitch 15 where 4 pixels of 4 bytes need
  // 16; pitch -16 where mode 3's 8 pixels need 32; a zero destination height; a pitch of 2^29
  // bytes; a 2 x 2 alpha picture for a 4 x 4 picture; and show_alpha with no alpha picture.
  struct Case {
    uint32_t format, mode;
    std::optional<ptrdiff_t> pitch;
    std::optional<int> height;
    bool alpha, show_alpha;
  } cases[] = {
      {16, 0, {}, {}, false, false}, {3, 8, {}, {}, false, false},
      {3, 0, 15, {}, false, false},  {3, 3, -16, {}, false, false},  // doubled width needs 32
      {3, 0, {}, 0, false, false},   {3, 0, ptrdiff_t{1} << 29, {}, false, false},
      {3, 0, {}, {}, true, false},   {3, 0, {}, {}, false, true},
  };
  for (const Case& c : cases) {
    ConvertRequest request;
    request.format = c.format;
    request.mode = c.mode;
    request.pitch = c.pitch;
    request.dest_height = c.height;
    request.show_alpha = c.show_alpha;
    std::vector<uint8_t> buffer;
    EXPECT_NE(ConvertPicture(picture, c.alpha ? &small_alpha : nullptr, request, &buffer), "")
        << c.format << " " << c.mode;
  }
}

TEST(ConvertPictureTest, Yv12BufferHoldsThreePlanes) {
  const Y4mPicture picture = Flat(6, 4, 120);
  ConvertRequest request;
  request.format = kYv12;
  // A negative pitch is accepted. Its magnitude, 8, sets the luma row stride, and half of it, 4,
  // sets the chroma row stride.
  request.pitch = -8;
  std::vector<uint8_t> buffer;
  ASSERT_EQ(ConvertPicture(picture, nullptr, request, &buffer), "");
  // Four luma rows of 8 bytes, then two chroma planes of 2 rows of 4 bytes each, for 48 bytes in
  // total.
  ASSERT_EQ(buffer.size(), 8u * 4 + 2 * 2 * 4);
  EXPECT_EQ(buffer[0], 120);
  EXPECT_EQ(buffer[6], 0);  // past the display width
  // Byte 32 is the first chroma byte, which holds the neutral 128 set by Flat.
  EXPECT_EQ(buffer[32], 128);
}

// Chroma that differs per column: Cb 10, 20, 30, ... and Cr 40, 50, 60, ... on every row.
Y4mPicture ColumnChroma(uint32_t width, uint32_t height) {
  Y4mPicture picture = Flat(width, height, 90);
  // For width 4 the chroma width is 2, so every chroma row reads Cb 10, 20 and Cr 40, 50.
  const uint32_t chroma_width = (width + 1) / 2;
  for (size_t i = 0; i < picture.cb.size(); ++i) {
    picture.cb[i] = uint8_t(10 * (1 + i % chroma_width));
    picture.cr[i] = uint8_t(10 * (4 + i % chroma_width));
  }
  return picture;
}

// The y4m holds true colours; --swap-chroma only says in which order the frame buffers hold
// the chroma planes, so it never changes the output.
TEST(ConvertPictureTest, SwappedChromaBuffersGiveTheSameOutput) {
  const Y4mPicture picture = ColumnChroma(4, 2);
  for (uint32_t format : {kRgb32, kRgb565, kYuy2, kYv12}) {
    ConvertRequest request;
    request.format = format;
    std::vector<uint8_t> usual, swapped;
    ASSERT_EQ(ConvertPicture(picture, nullptr, request, &usual), "");
    request.swap_chroma = true;
    ASSERT_EQ(ConvertPicture(picture, nullptr, request, &swapped), "");
    EXPECT_EQ(swapped, usual) << format;
    if (format == kYv12) {  // Y (4 x 2), then Cr (2 x 1), then Cb (2 x 1)
      EXPECT_EQ(std::vector<uint8_t>(swapped.begin() + 8, swapped.end()),
                (std::vector<uint8_t>{40, 50, 10, 20}));
    }
  }
}

// YV12 of an odd display width: the chroma planes' half pitch must hold the last column.
TEST(ConvertPictureTest, Yv12PitchHoldsEveryChromaColumn) {
  const Y4mPicture picture = ColumnChroma(5, 2);
  ConvertRequest request;
  request.format = kYv12;
  std::vector<uint8_t> buffer;
  ASSERT_EQ(ConvertPicture(picture, nullptr, request, &buffer), "");  // pitch 6 by default
  // Width 5 has 3 chroma columns. The default pitch of 6 gives chroma rows of 6 / 2 = 3 bytes,
  // which hold all three with no gap: Cr 40, 50, 60, then Cb 10, 20, 30.
  EXPECT_EQ(buffer, (std::vector<uint8_t>{90, 90, 90, 90, 90, 0, 90, 90, 90, 90, 90, 0,  //
                                          40, 50, 60, 10, 20, 30}));
  // Odd pitches are refused, even 7, which is wider than the 5 luma bytes.
  for (ptrdiff_t odd : {5, 7, -7}) {
    request.pitch = odd;
    EXPECT_NE(ConvertPicture(picture, nullptr, request, &buffer), "") << odd;
  }
  // With pitch -8 each chroma row is 4 bytes, and the byte after the three chroma columns stays 0.
  request.pitch = -8;
  ASSERT_EQ(ConvertPicture(picture, nullptr, request, &buffer), "");
  ASSERT_EQ(buffer.size(), 8u * 2 + 2 * 4);
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 16, buffer.end()),
            (std::vector<uint8_t>{40, 50, 60, 0, 10, 20, 30, 0}));
}

TEST(VxaConvertTest, WritesTheBufferOfOneCopy) {
  const std::string in = ::testing::TempDir() + "vxa_convert_in.y4m";
  const std::string out = ::testing::TempDir() + "vxa_convert_out.raw";
  WriteBytes(in, TwoPictureStream());
  // The command-line copy must write the same bytes as ConvertPicture with the same settings. Here
  // --format 10 is kRgb565, --path plain matches mmx false, and --area gives x, y, width and
  // height.
  ASSERT_EQ(RunConvert({in, "--format", "10", "--frame", "1", "--mode", "4", "--pitch", "-24",
                        "--area", "2,0,6,6", "--path", "plain", "-o", out}),
            0);
  Y4mPicture picture;
  ASSERT_EQ(Read(TwoPictureStream(), 1, &picture), "");
  ConvertRequest request;
  request.format = kRgb565;
  request.mode = 4;
  request.pitch = -24;
  request.area = CopyArea{2, 0, 6, 6};
  request.mmx = false;
  std::vector<uint8_t> expected;
  ASSERT_EQ(ConvertPicture(picture, nullptr, request, &expected), "");
  EXPECT_EQ(ReadBytes(out), expected);
  // Usage errors return 2: a missing --format, or an --area with two numbers instead of four.
  EXPECT_EQ(RunConvert({in, "-o", out}), 2);  // no --format
  EXPECT_EQ(RunConvert({in, "--format", "3", "--area", "1,2", "-o", out}), 2);
  // A missing input file and a frame past the stream's two pictures both return 1.
  EXPECT_EQ(RunConvert({in + ".missing", "--format", "3", "-o", out}), 1);
  EXPECT_EQ(RunConvert({in, "--format", "3", "--frame", "5", "-o", out}), 1);
  std::remove(in.c_str());
  std::remove(out.c_str());
}

// A one-frame 20 x 10 movie of flat colour: luma 0x80, Cr 0xF0, Cb 0x10.
std::vector<uint8_t> FlatMovie() {
  // Planes of 24 x 16 and 16 x 8 hold the 20 x 10 picture and its 10 x 5 chroma. Every Draw fills
  // with that plane's flat value.
  PlaneWriterOptions options;
  PlaneWriter luma(24, 16, {}, options), cr(16, 8, {}, options), cb(16, 8, {}, options);
  for (int i = 0; i < 6; ++i) luma.Draw(FillContent{0x80});
  for (int i = 0; i < 2; ++i) {
    cr.Draw(FillContent{0xF0});
    cb.Draw(FillContent{0x10});
  }
  VideoFrameParts key{false, {}, false, luma.Finish(), cr.Finish(), cb.Finish()};
  MovieWriter writer('i', 20, 10, 30, 1);
  writer.AddFrame(AssembleFrame({}, AssembleVideoFrame(key)), true);
  return writer.Finish();
}

TEST(VxaDecodePngTest, WritesWhatThe24BitCopyShows) {
  const std::string movie = ::testing::TempDir() + "vxa_png.vxa";
  const std::string directory = ::testing::TempDir() + "vxa_png_frames";
  const std::vector<uint8_t> bytes = FlatMovie();
  WriteBytes(movie, std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(RunDecode({movie, "--png", directory}), 0);
  // Frames are numbered from 1 with five digits, so the movie's single frame is frame_00001.png.
  const PngChunks png = ReadChunks(ReadBytes(directory + "/frame_00001.png"));
  ASSERT_EQ(png.width, 20u);
  ASSERT_EQ(png.height, 10u);
  Y4mPicture flat;
  flat.width = 20;
  flat.height = 10;
  flat.luma.assign(200, 0x80);
  flat.cr.assign(50, 0xF0);
  flat.cb.assign(50, 0x10);
  ConvertRequest request;
  request.format = kBgr24;
  // The bytes of a kBgr24 copy, in stored order, must equal the PNG's RGB samples. The rebuilt
  // picture uses the same samples as FlatMovie.
  std::vector<uint8_t> expected;
  ASSERT_EQ(ConvertPicture(flat, nullptr, request, &expected), "");
  for (int row = 0; row < 10; ++row) {
    // Each PNG row is 20 * 3 + 1 = 61 bytes: filter byte 0, then 60 bytes equal to one row of the
    // converted buffer.
    EXPECT_EQ(png.rows[row * 61], 0);
    EXPECT_EQ(0, std::memcmp(&png.rows[row * 61 + 1], &expected[row * 60], 60)) << row;
  }
  // The frame file is removed first, because removing a directory fails while it still holds a
  // file.
  std::remove((directory + "/frame_00001.png").c_str());
  std::remove(directory.c_str());
  std::remove(movie.c_str());
}

}  // namespace
}  // namespace vx
