// The file storage handler seen from the outside: an archive is built with the
// library, the handler is created over it, and from then on the test uses only the
// ordinary file functions (and the C runtime) on shadow-directory paths.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "archive/compression_formats.h"
#include "archive/errors.h"
#include "archive/file_redirection_win.h"
#include "archive/file_storage_handler_win.h"
#include "archive/memory_stream.h"
#include "archive/writer.h"
#include "tests/archive/fixtures.h"

namespace infs {
namespace {

using testing::PatternBytes;

// The archive starts this many bytes into its file, and the same number is passed to every handler
// built over it.
constexpr int32_t kArchiveBase = 100;  // junk in front, as behind an executable

// name is the path inside the archive, with backslashes. content is the bytes a reader must get
// back after decoding by the given compression code.
struct TestEntry {
  std::string name;
  uint8_t compression;
  std::string content;
};

std::string Text(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// Widens each char on its own, which gives the right result only for ASCII paths.
std::wstring Wide(const std::string& ascii) {
  return {ascii.begin(), ascii.end()};
}

// Built once and shared by every test. Tests refer to entries by index: [0] the stored settings,
// [1] the 14000-byte zlib movie, [2] the 70000-byte project-format data.
const std::vector<TestEntry>& TestEntries() {
  static const std::vector<TestEntry> entries = {
      {"cfg\\settings.cfg", kStoredFormat, "Common-ProjName=Test\r\nFlash-StartFile=movie.swf\r\n"},
      {"data\\movie.swf", kZLibFormat, Text(PatternBytes(14000, 1))},
      {"data\\scrambled.bin", kProjectFormat, Text(PatternBytes(70000, 2))},
  };
  return entries;
}

// GetTempPathA returns the folder with a trailing backslash, so callers append file names
// directly.
std::string TempFolder() {
  char path[MAX_PATH];
  GetTempPathA(MAX_PATH, path);
  return path;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The entries of TestEntries() behind kArchiveBase bytes of junk.
std::string WriteTestArchive() {
  // The test project format is set up before the writer adds the kProjectFormat entry.
  testing::UseTestProjectFormat();
  TMemoryStream out;
  const std::vector<uint8_t> junk(kArchiveBase, 0xEE);
  out.WriteBuffer(junk.data(), junk.size());
  TINFSWriter writer(out, {});
  for (const TestEntry& entry : TestEntries()) {
    TMemoryViewStream data(
        std::span(reinterpret_cast<const uint8_t*>(entry.content.data()), entry.content.size()));
    writer.AddEntry(entry.name, data, entry.compression);
  }
  // The archive bytes are taken only after Finish, and only then written to disk.
  writer.Finish();
  // Every call writes to this same temp path, so a later call overwrites an earlier archive.
  const std::string path = TempFolder() + "redirect_test_archive.bin";
  WriteFileBytes(path, out.bytes());
  return path;
}

// FILE_SHARE_READ lets a second open of the same path succeed while the first handle is still
// open.
HANDLE OpenForReading(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Stops when ReadFile fails or reports zero bytes. Tests pass different piece sizes (4096, 65536,
// 777) so that reads cross different boundaries.
std::string ReadToEnd(HANDLE file, DWORD piece = 4096) {
  std::string all;
  std::vector<char> buffer(piece);
  DWORD read = 0;
  while (ReadFile(file, buffer.data(), piece, &read, nullptr) && read != 0) {
    all.append(buffer.data(), read);
  }
  return all;
}

class FileRedirection : public ::testing::Test {
 protected:
  // The archive is written once for the suite. It is held on the heap and freed in
  // TearDownTestSuite.
  static void SetUpTestSuite() { archive_path_ = new std::string(WriteTestArchive()); }
  static void TearDownTestSuite() {
    DeleteFileA(archive_path_->c_str());
    delete archive_path_;
  }
  // Every test gets a fresh handler over the same archive. It is kept in a unique_ptr so that a
  // test can end it early with reset().
  void SetUp() override {
    handler_ = std::make_unique<TFileStorageHandler>(*archive_path_, kArchiveBase);
  }

  // Paths under the shadow directory are the ones the patched file functions serve from the
  // archive.
  std::string Shadow(const std::string& name) const { return handler_->ShadowDirectory() + name; }

  static std::string* archive_path_;
  std::unique_ptr<TFileStorageHandler> handler_;
};

std::string* FileRedirection::archive_path_ = nullptr;

// Each entry is read through CreateFileA, CreateFileW, OpenFile and the C runtime, and every route
// must give the decoded content.
TEST_F(FileRedirection, EntriesOfEveryFormatReadThroughCreateFileOpenFileAndTheCRuntime) {
  for (const TestEntry& entry : TestEntries()) {
    const HANDLE file = OpenForReading(Shadow(entry.name));
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << entry.name;
    EXPECT_EQ(ReadToEnd(file), entry.content) << entry.name;
    EXPECT_TRUE(CloseHandle(file));

    const HANDLE wide_file =
        CreateFileW(Wide(Shadow(entry.name)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(wide_file, INVALID_HANDLE_VALUE) << entry.name;
    EXPECT_EQ(ReadToEnd(wide_file, 65536), entry.content) << entry.name;
    CloseHandle(wide_file);

    OFSTRUCT info{};
    const HFILE old_style = OpenFile(Shadow(entry.name).c_str(), &info, OF_READ);
    ASSERT_NE(old_style, HFILE_ERROR) << entry.name;
    EXPECT_EQ(ReadToEnd(reinterpret_cast<HANDLE>(LONG_PTR{old_style})), entry.content);
    CloseHandle(reinterpret_cast<HANDLE>(LONG_PTR{old_style}));

    // OF_EXIST opens the file and closes it again, so the handle it returns is not one the handler
    // still tracks: FindItem gives -1.
    const HFILE exists = OpenFile(Shadow(entry.name).c_str(), &info, OF_EXIST);
    EXPECT_NE(exists, HFILE_ERROR) << entry.name;
    EXPECT_EQ(handler_->FindItem(reinterpret_cast<HANDLE>(LONG_PTR{exists})), -1);

    FILE* stream = std::fopen(Shadow(entry.name).c_str(), "rb");
    ASSERT_NE(stream, nullptr) << entry.name;
    std::string through_crt;
    char chunk[1000];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, stream)) != 0) through_crt.append(chunk, n);
    std::fclose(stream);
    EXPECT_EQ(through_crt, entry.content) << entry.name;
  }
  EXPECT_EQ(handler_->FindItem(nullptr), -1);
}

// GetFileSize reports the entry's decoded size and overwrites the high word of 77 with 0.
// GetFileInformationByHandle instead reports 14 bytes, the length of the placeholder text "It is
// empty :)".
TEST_F(FileRedirection, ServedHandleReportsTheEntrySizeButDescribesThePlaceholder) {
  const HANDLE file = OpenForReading(Shadow("DATA\\MOVIE.SWF"));  // any letter case
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD high = 77;
  EXPECT_EQ(GetFileSize(file, &high), 14000u);
  EXPECT_EQ(high, 0u);
  BY_HANDLE_FILE_INFORMATION information;
  ASSERT_TRUE(GetFileInformationByHandle(file, &information));
  EXPECT_EQ(information.nFileSizeLow, 14u);
  EXPECT_EQ(GetFileType(file), static_cast<DWORD>(FILE_TYPE_DISK));
  CloseHandle(file);

  // Upper-cases the whole path, the shadow directory included, in the temporary string and copies
  // the result. The entry must still be found.
  const std::string upper = CharUpperA(Shadow("data\\movie.swf").data());
  const HANDLE upper_file = OpenForReading(upper);
  ASSERT_NE(upper_file, INVALID_HANDLE_VALUE) << upper;
  EXPECT_EQ(GetFileSize(upper_file, nullptr), 14000u);
  CloseHandle(upper_file);
}

// The 14000-byte entry reads as 10000 bytes, then 4000, then 0 with success at the end. Seeking
// 500 from position 100 lands on 600.
TEST_F(FileRedirection, ShortReadAtTheEndThenRewindAndReadAgain) {
  const std::string& content = TestEntries()[1].content;
  const HANDLE file = OpenForReading(Shadow("data\\movie.swf"));
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  std::vector<char> buffer(10000);
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file, buffer.data(), 10000, &read, nullptr));
  EXPECT_EQ(read, 10000u);
  ASSERT_TRUE(ReadFile(file, buffer.data(), 10000, &read, nullptr));
  EXPECT_EQ(read, 4000u);
  EXPECT_EQ(std::string(buffer.data(), 4000), content.substr(10000));
  ASSERT_TRUE(ReadFile(file, buffer.data(), 10000, &read, nullptr));
  EXPECT_EQ(read, 0u);

  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
  ASSERT_TRUE(ReadFile(file, buffer.data(), 100, &read, nullptr));
  EXPECT_EQ(std::string(buffer.data(), read), content.substr(0, 100));
  EXPECT_EQ(SetFilePointer(file, 500, nullptr, FILE_CURRENT), 600u);
  ASSERT_TRUE(ReadFile(file, buffer.data(), 10, &read, nullptr));
  EXPECT_EQ(std::string(buffer.data(), read), content.substr(600, 10));
  CloseHandle(file);
}

// The first handle's 300-byte read must not move the second handle, which reads from 0 and, after
// the first is closed, continues from 100.
TEST_F(FileRedirection, TwoOpensOfOneEntryHaveTheirOwnPositions) {
  const std::string& content = TestEntries()[2].content;
  const HANDLE first = OpenForReading(Shadow("data\\scrambled.bin"));
  const HANDLE second = OpenForReading(Shadow("data\\scrambled.bin"));
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  ASSERT_NE(first, second);
  char buffer[300];
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(first, buffer, 300, &read, nullptr));
  ASSERT_TRUE(ReadFile(second, buffer, 100, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), content.substr(0, 100));
  EXPECT_GE(handler_->FindItem(first), 0);
  CloseHandle(first);
  EXPECT_EQ(handler_->FindItem(first), -1);
  EXPECT_EQ(ReadToEnd(second), content.substr(100));
  CloseHandle(second);
}

// A shadow path with no matching entry goes to the real disk. A missing file in the root fails
// with ERROR_FILE_NOT_FOUND, and one under "data", which does not exist on disk, fails with
// ERROR_PATH_NOT_FOUND.
TEST_F(FileRedirection, ShadowPathNamingNoEntryGoesToDiskAndFailsThere) {
  SetLastError(0);
  EXPECT_EQ(OpenForReading(Shadow("missing.swf")), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(OpenForReading(Shadow("data\\missing.swf")), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(handler_->IsArchiveFile(Shadow("data\\missing.swf")));
  EXPECT_TRUE(handler_->IsArchiveFile(Shadow("cfg\\settings.cfg")));
}

// If the path has no backslash, npos + 1 wraps to 0 and the whole path is returned.
std::string FileNameOf(const std::string& path) {
  return path.substr(path.find_last_of('\\') + 1);
}

TEST_F(FileRedirection, FindAndAttributeQueriesOnArchiveFilesAndTheShadowDirectory) {
  const std::string archive_file = Shadow("data\\movie.swf");
  const DWORD attributes = GetFileAttributesA(archive_file.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  const std::wstring wide_file = Wide(archive_file);
  EXPECT_EQ(GetFileAttributesW(wide_file.c_str()), attributes);

  // Find functions on an archive file report the placeholder.
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(archive_file.c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // The find data names the placeholder file and gives its 14-byte size, not the entry's.
  EXPECT_STRCASEEQ(found.cFileName, FileNameOf(handler_->PlaceholderPath()).c_str());
  EXPECT_EQ(found.nFileSizeLow, 14u);
  FindClose(search);
  WIN32_FIND_DATAW found_wide;
  search = FindFirstFileExW(wide_file.c_str(), FindExInfoStandard, &found_wide,
                            FindExSearchNameMatch, nullptr, 0);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(found_wide.nFileSizeLow, 14u);
  FindClose(search);

  // The shadow directory, with or without its backslash, is a directory...
  for (const std::string& directory :
       {handler_->ShadowDirectory(), handler_->ShadowDirectoryWithoutSlash()}) {
    const DWORD directory_attributes = GetFileAttributesA(directory.c_str());
    ASSERT_NE(directory_attributes, INVALID_FILE_ATTRIBUTES) << directory;
    EXPECT_NE(directory_attributes & FILE_ATTRIBUTE_DIRECTORY, 0u) << directory;
    search = FindFirstFileA(directory.c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE) << directory;
    EXPECT_STRCASEEQ(found.cFileName, "shadowdir");
    FindClose(search);
  }
  // ...that the wide extended find does not show.
  EXPECT_EQ(FindFirstFileExW(Wide(handler_->ShadowDirectory()).c_str(), FindExInfoStandard,
                             &found_wide, FindExSearchNameMatch, nullptr, 0),
            INVALID_HANDLE_VALUE);
}

// The reader sets second_thread_ok only on its own thread, and the flag is read only after join,
// which orders the two.
TEST_F(FileRedirection, ReadsOnASecondThreadWhileTheFirstOpensAndCloses) {
  const std::string& content = TestEntries()[2].content;
  bool second_thread_ok = true;
  std::thread reader([&] {
    for (int round = 0; round < 20; ++round) {
      const HANDLE file = OpenForReading(Shadow("data\\scrambled.bin"));
      if (file == INVALID_HANDLE_VALUE || ReadToEnd(file, 777) != content) second_thread_ok = false;
      CloseHandle(file);
    }
  });
  for (int round = 0; round < 60; ++round) {
    const HANDLE file = OpenForReading(Shadow("cfg\\settings.cfg"));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadToEnd(file), TestEntries()[0].content);
    CloseHandle(file);
    // The archive file itself is an ordinary file. It must open and report a steady size while the
    // patched functions are in use on the other thread.
    const HANDLE other = OpenForReading(*archive_path_);  // an ordinary file meanwhile
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(other, nullptr), GetFileSize(other, nullptr));
    CloseHandle(other);
  }
  reader.join();
  EXPECT_TRUE(second_thread_ok);
}

// A patched call that has found the handler keeps it whole: the handler's end, on another
// thread, waits until the call lets it go, and a call that starts meanwhile finds none.
TEST_F(FileRedirection, HandlerEndWaitsForTheCallsThatHoldIt) {
  // Both paths are copied now, because handler_ is reset on the other thread below.
  const std::string placeholder = handler_->PlaceholderPath();
  const std::string entry = Shadow("cfg\\settings.cfg");
  THandlerHold hold;
  // The hold takes the active handler, which is the one this fixture created.
  ASSERT_EQ(hold.get(), handler_.get());
  std::atomic<bool> ended{false};
  std::thread ender([&] {
    handler_.reset();
    ended = true;
  });
  while (TFileStorageHandler::Active() != nullptr) SwitchToThread();
  EXPECT_EQ(THandlerHold().get(), nullptr);
  Sleep(200);  // time enough for an end that does not wait to finish
  EXPECT_FALSE(ended.load());
  // The held handler can still be used, and its placeholder is still on disk, until the hold is
  // released.
  EXPECT_TRUE(hold.get()->IsArchiveFile(entry));
  EXPECT_NE(GetFileAttributesA(placeholder.c_str()), INVALID_FILE_ATTRIBUTES);
  // Releasing the hold lets the ender finish. The end then deletes the placeholder.
  hold.Release();
  ender.join();
  EXPECT_TRUE(ended.load());
  EXPECT_EQ(GetFileAttributesA(placeholder.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FileRedirection, HandlerStreamsAndExtractsEntriesForTheShell) {
  int64_t size = 0;
  // The path is matched regardless of letter case, and the decoded size is returned through the
  // pointer. A missing name throws EINFSException instead of returning null.
  StreamPtr stream = handler_->OpenStream("CFG\\SETTINGS.CFG", &size);
  EXPECT_EQ(size, static_cast<int64_t>(TestEntries()[0].content.size()));
  EXPECT_EQ(testing::ReadAll(*stream), TestEntries()[0].content);
  EXPECT_THROW(handler_->OpenStream("cfg\\missing.cfg"), EINFSException);

  // The target is a real file inside the shadow folder. It is read back through the C++ streams
  // and deleted with DeleteFileA, which must succeed.
  const std::string extracted = Shadow("swfplayer0.exe");
  handler_->ExtractToFile("data\\scrambled.bin", extracted);
  std::ifstream in(extracted, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  EXPECT_EQ(bytes, TestEntries()[2].content);
  EXPECT_TRUE(DeleteFileA(extracted.c_str()));
  EXPECT_THROW(handler_->ExtractToFile("data\\missing.bin", extracted), EINFSException);
}

// Entry bytes of every function the handler patches.
std::map<std::string, std::vector<uint8_t>> KernelEntries() {
  // Keeps the first 24 bytes of each redirected function found in kernel32, keyed by name. Names
  // that kernel32 does not export are skipped.
  std::map<std::string, std::vector<uint8_t>> entries;
  const HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  for (const RedirectedFunction& function : RedirectedFunctions()) {
    const auto* code = reinterpret_cast<const uint8_t*>(GetProcAddress(kernel32, function.name));
    if (code != nullptr) entries[function.name].assign(code, code + 24);
  }
  return entries;
}

TEST(FileStorageHandlerLife, DestroyRestoresEveryFunctionAndDeletesOnlyItsPlaceholder) {
  const std::string archive = WriteTestArchive();
  const std::map<std::string, std::vector<uint8_t>> before = KernelEntries();
  // All 24 redirected functions must be exported here, or the counts below would not line up.
  ASSERT_EQ(before.size(), 24u);
  std::string shadow;
  {
    // This handler exists only to learn the shadow directory. It is destroyed at the closing
    // brace.
    TFileStorageHandler first(archive, kArchiveBase);
    shadow = first.ShadowDirectory();
  }
  // Leftovers of earlier runs are skipped and kept. Screensavers of other tests that were
  // ended by force leave theirs in the same folder, so the first free name is counted here.
  for (const char* leftover : {"bktmp0.swm", "bktmp1.swm"}) {
    WriteFileBytes(shadow + leftover, {'x'});
  }
  // Counting starts at 2 because names 0 and 1 were just written.
  int first_free = 2;
  while (GetFileAttributesA((shadow + "bktmp" + std::to_string(first_free) + ".swm").c_str()) !=
         INVALID_FILE_ATTRIBUTES) {
    ++first_free;
  }
  std::string placeholder;
  {
    TFileStorageHandler handler(archive, kArchiveBase);
    placeholder = handler.PlaceholderPath();
    // The placeholder takes the first bktmp number that no file already uses.
    EXPECT_EQ(placeholder, shadow + "bktmp" + std::to_string(first_free) + ".swm");
    std::ifstream in(placeholder, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "It is empty :)");
    const std::map<std::string, std::vector<uint8_t>> patched = KernelEntries();
    int changed = 0;
    // Each of the 24 entries must differ from its bytes before the handler was made.
    for (const auto& [name, bytes] : patched) changed += bytes != before.at(name);
    EXPECT_EQ(changed, 24);
  }
  // After destruction, every entry is byte for byte as before, only the handler's own placeholder
  // is gone, and both leftovers and the shadow directory remain.
  EXPECT_EQ(KernelEntries(), before);
  EXPECT_EQ(GetFileAttributesA(placeholder.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA((shadow + "bktmp0.swm").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA((shadow + "bktmp1.swm").c_str()), INVALID_FILE_ATTRIBUTES);
  const DWORD directory = GetFileAttributesA(shadow.c_str());
  EXPECT_TRUE(directory != INVALID_FILE_ATTRIBUTES && (directory & FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(TFileStorageHandler::Active(), nullptr);
  DeleteFileA((shadow + "bktmp0.swm").c_str());
  DeleteFileA((shadow + "bktmp1.swm").c_str());
  DeleteFileA(archive.c_str());
}

// A thread of the program (the player's, say) goes on using ordinary files while the file
// functions are patched and restored again and again under it: each call must behave as
// the real one, and afterwards every function must be as it was.
TEST(FileRedirectionLife, OrdinaryFileCallsOnAnotherThreadWhileTheFunctionsComeAndGo) {
  constexpr int kRounds = 4;
  const std::string path = WriteTestArchive();
  // The read at offset 50 falls inside the 100 bytes of 0xEE junk, so a correct read through the
  // real functions must return these bytes.
  const std::vector<uint8_t> junk(kArchiveBase, 0xEE);  // what the archive file starts with
  const std::map<std::string, std::vector<uint8_t>> before = KernelEntries();
  std::atomic<bool> stop{false};
  std::atomic<int> calls{0}, wrong{0};
  std::thread user([&] {
    while (!stop.load()) {
      const HANDLE file = OpenForReading(path);
      uint8_t bytes[16] = {};
      DWORD read = 0;
      // Each step runs only if the ones before it succeeded, so one failed step counts the whole
      // round as wrong.
      const bool right =
          file != INVALID_HANDLE_VALUE && GetFileType(file) == FILE_TYPE_DISK &&
          GetFileSize(file, nullptr) > kArchiveBase &&
          SetFilePointer(file, 50, nullptr, FILE_BEGIN) == 50 &&
          ReadFile(file, bytes, sizeof bytes, &read, nullptr) && read == sizeof bytes &&
          std::equal(bytes, bytes + sizeof bytes, junk.begin()) && CloseHandle(file) &&
          GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
      wrong += !right;
      ++calls;
    }
  });
  // Each round patches and restores the functions while the user thread keeps calling them.
  for (int round = 0; round < kRounds; ++round) {
    InstallFileRedirection();
    RemoveFileRedirection();
  }
  stop = true;
  user.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(calls.load(), 0);
  EXPECT_EQ(KernelEntries(), before);
  DeleteFileA(path.c_str());
  std::printf("%d rounds of ordinary file calls during %d installations\n", calls.load(), kRounds);
}

// The raw archive sets compression codes directly, which allows codes the writer does not produce.
TEST(FileStorageHandlerLife, EntriesThatCannotBeServedFailWithErrorCodesNotExceptions) {
  testing::RawArchive raw;
  testing::RawEntry unknown = testing::StoredEntry("data\\seven.bin", "abc");
  unknown.compression = 7;  // no such format
  testing::RawEntry eleven = testing::StoredEntry("data\\eleven.bin", "abc");
  eleven.compression = 11;
  testing::RawEntry damaged = testing::StoredEntry("data\\damaged.bin", "not a zlib stream");
  damaged.compression = kZLibFormat;
  raw.entries = {unknown, eleven, damaged};
  const std::string archive = TempFolder() + "redirect_test_raw.bin";
  WriteFileBytes(archive, raw.Build());

  // This archive starts at byte 0 of its file.
  TFileStorageHandler handler(archive, 0);
  std::vector<std::string> unsupported;
  // The event records each path it is given, exactly as it was asked for.
  handler.UnsupportedEntryEvent = [&](const std::string& path) { unsupported.push_back(path); };

  SetLastError(0);
  // Unknown format 7 fails the open with ERROR_OPEN_FAILED. OpenFile reports the same code in
  // nErrCode.
  EXPECT_EQ(OpenForReading(handler.ShadowDirectory() + "data\\seven.bin"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPEN_FAILED));
  OFSTRUCT info{};
  EXPECT_EQ(OpenFile((handler.ShadowDirectory() + "data\\seven.bin").c_str(), &info, OF_READ),
            HFILE_ERROR);
  EXPECT_EQ(info.nErrCode, ERROR_OPEN_FAILED);

  // Format 11 goes to the event and then to the disk, where there is no such file.
  const std::string eleven_path = handler.ShadowDirectory() + "DATA\\eleven.bin";
  EXPECT_EQ(OpenForReading(eleven_path), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(unsupported, std::vector<std::string>{eleven_path});
  // Neither a failed open nor INVALID_HANDLE_VALUE ever becomes a tracked handle.
  EXPECT_EQ(handler.FindItem(INVALID_HANDLE_VALUE), -1);

  // Damaged data fails the read; a move the entry stream refuses fails the seek.
  const HANDLE damaged_file = OpenForReading(handler.ShadowDirectory() + "data\\damaged.bin");
  ASSERT_NE(damaged_file, INVALID_HANDLE_VALUE);
  char buffer[64];
  DWORD read = 99;
  // A zlib entry that cannot be decoded opens, but its read fails with ERROR_READ_FAULT and sets
  // the count to 0, where it was 99.
  EXPECT_FALSE(ReadFile(damaged_file, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_READ_FAULT));
  EXPECT_EQ(read, 0u);
  // Moving one byte back from the current position is refused: SetFilePointer returns
  // INVALID_SET_FILE_POINTER and the error is ERROR_INVALID_PARAMETER.
  EXPECT_EQ(SetFilePointer(damaged_file, -1, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(CloseHandle(damaged_file));
}

}  // namespace
}  // namespace infs
