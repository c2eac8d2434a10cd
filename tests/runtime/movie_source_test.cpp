// The file reader: buffer grants, the ring on 128 KB boundaries, seeks, the simulated
// speed, short reads and the caller's handle.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "player/runtime/movie_source.h"
#include "player/runtime/playback_clock.h"
#include "tests/runtime/fake_time.h"
#include "tests/runtime/playback_test_movie.h"

namespace vx {
namespace {

// Each byte depends only on its file offset, so any read can be checked against its absolute
// position without keeping a copy of the file.
uint8_t PatternByte(uint64_t i) { return uint8_t((i * 2654435761u) >> 13); }

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = PatternByte(i);
  return bytes;
}

// A file reader over a temporary file with the pattern, its ring started.
class Reader {
 public:
  // The order matters: buffer_size must be asked first, because start is handed the granted
  // memory. The request is only a wish, and buffer_ is sized by the grant. buffer_ owns the memory
  // the ring lives in.
  Reader(const std::string& name, size_t file_size, uint64_t movie_end, uint32_t buffer_request,
         uint32_t speed = 0) {
    path_ = WriteTempFile(name, Pattern(file_size));
    EXPECT_TRUE(OpenFileSource(source, path_.c_str(), kNoFile, false));
    // The source's locking is routed through lock_. The fourth hook does nothing and the last is
    // null.
    source.hooks = {&lock_,
                    [](void* m) { static_cast<RecursiveMutex*>(m)->Lock(); },
                    [](void* m) { return static_cast<RecursiveMutex*>(m)->TryLock(); },
                    [](void* m) { static_cast<RecursiveMutex*>(m)->Unlock(); },
                    [](void*) {},
                    nullptr};
    granted_ = source.ops->buffer_size(source, buffer_request);
    buffer_.resize(granted_);
    source.ops->start(source, buffer_.data(), granted_, movie_end, speed);
  }
  // Close runs before the file is removed. buffer_ is destroyed only after this body, so the
  // ring's memory outlives close.
  ~Reader() {
    source.ops->close(source);
    std::remove(path_.c_str());
  }

  // Reads and checks bytes [offset, offset + count).
  void ExpectFrame(uint64_t offset, uint32_t count) {
    std::vector<uint8_t> out(count);
    // read_frame must deliver exactly count bytes. ASSERT stops at the first wrong byte, so a bad
    // read reports one offset rather than thousands.
    ASSERT_EQ(source.ops->read_frame(source, 0, offset, out.data(), count), count);
    for (uint32_t i = 0; i < count; ++i) {
      ASSERT_EQ(out[i], PatternByte(offset + i)) << "byte " << offset + i;
    }
  }

  // Public so that tests can inspect the ring's fields directly.
  MovieSource source;
  RecursiveMutex lock_;

 private:
  std::string path_;
  std::vector<uint8_t> buffer_;
  uint32_t granted_ = 0;
};

TEST(MovieSourceTest, GrantsWholeChunksPlusAlignment) {
  struct Case {
    uint32_t request, granted;
  } cases[] = {{0, 0x41000},      {100000, 0x41000},          {262143, 0x41000},
               {262144, 0x41000}, {300000, 393216 + 4096}, {1 << 20, (1 << 20) + 4096}};
  for (const Case& c : cases) EXPECT_EQ(GrantedBufferSize(c.request), c.granted) << c.request;
}

// The 300000 request gives a three-chunk ring. The extra 4096 in the grant leaves room to start
// the ring on a 4096 boundary. Each fill step adds one whole chunk until the ring is full.
TEST(MovieSourceTest, RingIsAlignedAndFilledInWholeChunks) {
  Reader reader("ring_chunks.bin", 1 << 20, 1 << 20, 300000);
  MovieSource& source = reader.source;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(source.ring) % 4096, 0u);
  EXPECT_EQ(source.ring_size, 3 * kReadChunk);
  EXPECT_EQ(source.ops->fill_step(source), int32_t(kReadChunk));
  EXPECT_EQ(source.ops->fill_step(source), int32_t(kReadChunk));
  EXPECT_EQ(source.ops->fill_step(source), int32_t(kReadChunk));
  EXPECT_EQ(source.ops->fill_step(source), 0);  // full
  EXPECT_EQ(source.target_fill.load(), 3 * kReadChunk);
  reader.ExpectFrame(0, 200000);
  // This frame ends at 500000, past the 393216 bytes the ring holds.
  reader.ExpectFrame(200000, 300000);  // beyond the ring: the rest straight from the file
  EXPECT_FALSE(source.failed());
}

// The 100000 request gets the two-chunk minimum.
TEST(MovieSourceTest, SeekBackRestartsTheRingOnTheSameBoundaries) {
  Reader reader("ring_seek.bin", 1 << 20, 1 << 20, 100000);
  MovieSource& source = reader.source;
  source.ops->fill_step(source);
  source.ops->fill_step(source);
  reader.ExpectFrame(0, 150000);
  reader.ExpectFrame(1000, 5000);  // behind: the ring is dropped and restarts at 1000
  EXPECT_EQ(source.fill.load(), 0u);
  // After the seek the ring restarts at 6000, where the frame [1000, 6000) ended. It fills only up
  // to the next chunk boundary, 131072 − 6000 = 125072 bytes, so later steps stay aligned.
  EXPECT_EQ(source.ops->fill_step(source), int32_t(kReadChunk - 6000));  // up to the boundary
  EXPECT_EQ(source.file_position, kReadChunk);
  EXPECT_EQ(source.ops->fill_step(source), int32_t(kReadChunk));
  reader.ExpectFrame(6000, 200000);
  reader.ExpectFrame(500000, 1000);  // ahead of what was read
  // The restart point is 501000. Since 501000 % 131072 = 107784, the step reads 131072 − 107784 =
  // 23288 bytes up to the boundary.
  EXPECT_EQ(source.ops->fill_step(source), int32_t(kReadChunk - 501000 % kReadChunk));
  reader.ExpectFrame(501000, 100);
}

// movie_end caps the step at 5000 bytes, less than a chunk. Consuming the bytes does not make the
// source read past the end.
TEST(MovieSourceTest, ShortMovieIsReadInOneStep) {
  Reader reader("ring_short.bin", 5000, 5000, 1000);
  EXPECT_EQ(reader.source.ops->fill_step(reader.source), 5000);
  EXPECT_EQ(reader.source.ops->fill_step(reader.source), 0);
  reader.ExpectFrame(0, 5000);
  EXPECT_EQ(reader.source.ops->fill_step(reader.source), 0);
}

TEST(MovieSourceTest, SimulatedSpeedHoldsTheReaderBack) {
  // FakeTime is created before the Reader, so the simulated speed waits on the fake clock.
  FakeTime time;
  // The last argument sets a speed of 100000 bytes a second.
  Reader reader("ring_speed.bin", 1 << 19, 1 << 19, 100000, 100000);
  EXPECT_EQ(reader.source.ops->fill_step(reader.source), int32_t(kReadChunk));
  // 131072 / 100000 s = 1310.72 ms, which is truncated to 1310.
  EXPECT_EQ(reader.source.file_read_ms.load(), 1310u);  // 131,072 bytes at 100,000 a second
  EXPECT_GE(time.ms(), 1000u + 1310u);
}

TEST(MovieSourceTest, ShortReadFailsTheSourceButKeepsWhatWasBuffered) {
  // movie_end is 400000 but the file has only 150000 bytes. The first chunk still fits, and the
  // second step meets the file's end.
  Reader reader("ring_fail.bin", 150000, 400000, 300000);  // the file ends early
  MovieSource& source = reader.source;
  EXPECT_EQ(source.ops->fill_step(source), int32_t(kReadChunk));
  EXPECT_FALSE(source.failed());
  source.ops->fill_step(source);
  EXPECT_TRUE(source.failed());
  EXPECT_EQ(source.ops->fill_step(source), 0);
  // This frame is served from the chunk that was already buffered.
  reader.ExpectFrame(0, 100000);
}

// Suspend with act-now blocks fill steps. Resume with act-now reads at once instead of waiting for
// a step.
TEST(MovieSourceTest, SuspendStopsFillSteps) {
  Reader reader("ring_suspend.bin", 1 << 19, 1 << 19, 100000);
  MovieSource& source = reader.source;
  EXPECT_TRUE(source.ops->suspend_resume(source, kSourceSuspend | kSourceActNow));
  EXPECT_EQ(source.ops->fill_step(source), 0);
  EXPECT_FALSE(source.ops->suspend_resume(source, kSourceResume | kSourceActNow));
  EXPECT_EQ(source.fill.load(), kReadChunk);  // the resume read one chunk at once
}

// The source adopts the handle's current position, 1000, as base_offset, so offset 0 reads file
// byte 1000. Close leaves the handle to the caller, which closes it itself.
TEST(MovieSourceTest, CallersHandleStartsTheMovieAndStaysOpen) {
  const std::string path = WriteTempFile("ring_handle.bin", Pattern(300000));
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(lseek(fd, 1000, SEEK_SET), 1000);
  MovieSource source;
  ASSERT_TRUE(OpenFileSource(source, nullptr, fd, true));
  EXPECT_EQ(source.base_offset, 1000u);
  uint8_t bytes[4];
  source.ops->read_at(source, 0, bytes, 4);
  EXPECT_EQ(bytes[0], PatternByte(1000));
  source.ops->close(source);
  EXPECT_NE(fcntl(fd, F_GETFD), -1);  // still open
  close(fd);
  std::remove(path.c_str());
}

// A second thread keeps filling while the main thread reads, yielding when a step has nothing to
// do.
TEST(MovieSourceTest, ConcurrentFillStepsDeliverEveryByteInOrder) {
  constexpr size_t kSize = 3 << 20;
  Reader reader("ring_threads.bin", kSize, kSize, 300000);
  MovieSource& source = reader.source;
  std::atomic<bool> done{false};
  std::thread filler([&] {
    while (!done.load()) {
      if (source.ops->fill_step(source) <= 0) std::this_thread::yield();
    }
  });
  uint64_t offset = 0;
  // Frame lengths vary between 1 and 90001: 1000, 7001, 49008, 73054, and so on. The loop stops
  // before any frame would pass kSize, so the file's tail stays unread.
  for (uint32_t length = 1000; offset + length <= kSize; length = length * 7 % 90001 + 1) {
    reader.ExpectFrame(offset, length);
    offset += length;
  }
  done.store(true);
  filler.join();
  EXPECT_FALSE(source.failed());
}

TEST(PlaybackClockTest, FollowsTheCounterCorrectedByTicksAndNeverGoesBack) {
  FakeTime time;
  time.set_tick_offset(0xFFFFFF00u);  // the tick count wraps on the way
  PlaybackClock clock;
  // The first call sets the origin at 0.
  EXPECT_EQ(clock.Now(time), 0u);
  time.Advance(100);
  EXPECT_EQ(clock.Now(time), 100u);
  time.SkewCounter(150);  // within 200 ms: the counter is believed
  EXPECT_EQ(clock.Now(time), 250u);
  time.SkewCounter(100);  // 250 ms ahead of the ticks: corrected to them
  EXPECT_EQ(clock.Now(time), 250u);  // corrected to 100, but never backwards
  time.Advance(400);
  EXPECT_EQ(clock.Now(time), 500u);
  // Without the counter the clock follows the ticks alone, going on from 500.
  time.set_counter(false);
  time.Advance(20);
  EXPECT_EQ(clock.Now(time), 520u);
}

}  // namespace
}  // namespace vx
