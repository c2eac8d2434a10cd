/*
 * Loads archives built by the fixtures into TINFSMemoryReader and checks what it exposes: header
 * values, entry lookup, separate streams per entry, renaming of duplicates, each text and integer
 * encoding, extra information, and the exact messages for damaged or truncated input. ReaderTest
 * keeps the loaded bytes and the reader side by side, so each Load replaces both. Its LoadError
 * helpers turn a throw during building or loading into its message. The last test checks the
 * global list of live readers kept by TINFS_ActiveReaders.
 */
#include "archive/reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "archive/compression_formats.h"
#include "archive/errors.h"
#include "archive/memory_stream.h"
#include "archive/typed_value.h"
#include "tests/archive/fixtures.h"

namespace infs {
namespace {

using testing::NamedContent;
using testing::PackArchive;
using testing::RawArchive;
using testing::RawEntry;
using testing::ReadAll;
using testing::StoredEntry;

// Two CRLF lines, 22 and 27 bytes, so 49 bytes in all. That size feeds the expected total_size
// below.
const std::string kSettings = "Common-ProjName=Test\r\nFlash-StartFile=intro.swf\r\n";

class ReaderTest : public ::testing::Test {
 protected:
  // Runs before every test of this fixture, several of which pack and read kProjectFormat.
  void SetUp() override { testing::UseTestProjectFormat(); }

  // Loads `bytes` (kept alive by the fixture) and returns the reader.
  TINFSMemoryReader& Load(std::vector<uint8_t> bytes, ReaderOptions options = {}) {
    // The bytes are stored in the fixture first, and the reader is made from bytes_, so the buffer
    // it reads belongs to the fixture.
    bytes_ = std::move(bytes);
    reader_ = std::make_unique<TINFSMemoryReader>(bytes_, std::move(options));
    return *reader_;
  }

  // The message a damaged archive raises while loading.
  std::string LoadError(const RawArchive& archive) {
    // Building inside the other overload means a throw from Build is caught and reported just like
    // a load failure.
    return LoadError([&] { return archive.Build(); });
  }
  // The message raised while the bytes are made or loaded.
  std::string LoadError(const std::function<std::vector<uint8_t>()>& make_bytes) {
    try {
      Load(make_bytes());
    } catch (const std::exception& error) {
      return error.what();
    }
    // A marker that matches no error message, for cases that are expected to load.
    return "(loaded)";
  }

  // Declared before reader_, so it is destroyed after the reader that reads from it.
  std::vector<uint8_t> bytes_;
  std::unique_ptr<TINFSMemoryReader> reader_;
};

TEST_F(ReaderTest, ReadsEveryFormatBackAndTheHeaderValues) {
  const std::string movie(100000, 'm');
  WriterOptions options;
  options.project_title = "My Saver";
  options.created_at = 45000.5;
  // Each of the three entry formats packs the same two entries with the same header options, so
  // the header checks are the same for all three.
  for (uint8_t id : {kStoredFormat, kZLibFormat, kProjectFormat}) {
    TINFSMemoryReader& reader = Load(
        PackArchive({{"cfg\\settings.cfg", kSettings}, {"data\\intro.swf", movie}}, id, options));
    EXPECT_EQ(reader.info().project_title, "My Saver");
    EXPECT_EQ(reader.info().archive_type, "Flarebox SCR");
    EXPECT_EQ(reader.created_at(), 45000.5);
    // 83 is the full header length, five-byte signature through the fixed fields.
    EXPECT_EQ(reader.info_offset(), 83);
    // The entry table is compressed with id 1 whatever id the entries use.
    EXPECT_EQ(reader.dir_compression(), 1);
    ASSERT_EQ(reader.entry_count(), 2);
    // The sum of the unpacked sizes: 49 + 100000 = 100049.
    EXPECT_EQ(reader.total_size(), static_cast<int64_t>(kSettings.size() + movie.size()));
    // Entry 1 is the movie. Its compression is the id it was packed with.
    EXPECT_EQ(reader.Entry(1).compression, id);
    int64_t size = 0;
    // Opening by name also reports the entry's unpacked size through the pointer.
    StreamPtr stream = reader.OpenStream("data\\intro.swf", &size);
    EXPECT_EQ(size, 100000);
    EXPECT_EQ(ReadAll(*stream), movie) << int{id};
    // Index 0 is the settings file, opened by position instead of by name.
    EXPECT_EQ(ReadAll(*reader.OpenStream(0)), kSettings);
  }
}

TEST_F(ReaderTest, FindsNamesWithoutRegardToCaseAndTheFirstDuplicate) {
  TINFSMemoryReader& reader = Load(PackArchive(
      {{"cfg\\settings.cfg", "one"}, {"CFG\\Settings.CFG", "two"}, {"data\\\xC4.swf", "three"}},
      kZLibFormat));
  // Both stored names match this spelling. The first entry wins, so the content is "one".
  EXPECT_EQ(ReadAll(*reader.OpenStream("CFG\\SETTINGS.CFG")), "one");
  EXPECT_EQ(reader.FindEntry("cfg\\settings.cfg"), 0);
  // Only the extension's case differs from the stored name, so the byte after the backslash is
  // compared as it stands.
  EXPECT_TRUE(reader.EntryExists("data\\\xC4.SWF"));
  EXPECT_FALSE(reader.EntryExists("data\\\xE4.swf"));  // only A-Z fold
  // A forward slash is not taken as the backslash separator, so nothing matches and FindEntry
  // gives -1.
  EXPECT_EQ(reader.FindEntry("cfg/settings.cfg"), -1);
}

TEST_F(ReaderTest, UniqueNamesRenameDuplicates) {
  ReaderOptions options;
  options.unique_names = true;
  int progress_calls = 0;
  // Called once per entry, in order, with the entry count and a number counted from 1.
  options.progress = [&](TINFSCustomReader&, const INFS_FileEntryRecord& record, int32_t count,
                         int32_t number) {
    EXPECT_EQ(count, 4);
    EXPECT_EQ(number, ++progress_calls);
    EXPECT_FALSE(record.name.empty());
  };
  TINFSMemoryReader& reader =
      Load(PackArchive({{"X", "0"}, {"x", "1"}, {"X.1", "2"}, {"X", "3"}}, kZLibFormat), options);
  std::vector<std::string> names;
  for (const auto& entry : reader.entries()) names.push_back(entry.name);
  // X is kept. x clashes with X regardless of case and becomes x.1. X.1 then clashes with x.1 and
  // becomes X.1.1. The last X finds X.1 taken and becomes X.2. Each time the smallest free suffix
  // is used.
  EXPECT_EQ(names, (std::vector<std::string>{"X", "x.1", "X.1.1", "X.2"}));
  EXPECT_EQ(ReadAll(*reader.OpenStream("X.2")), "3");
  EXPECT_EQ(progress_calls, 4);

  // Cleared because the callback's checks expect four entries.
  options.progress = nullptr;
  // With three identical names, the second and third take .1 and .2.
  TINFSMemoryReader& triple = Load(PackArchive({{"X", "0"}, {"X", "1"}, {"X", "2"}}, 1), options);
  EXPECT_EQ(triple.Entry(1).name, "X.1");
  EXPECT_EQ(triple.Entry(2).name, "X.2");
}

TEST_F(ReaderTest, TwoStreamsOfOneEntryAreIndependent) {
  const std::vector<uint8_t> pattern = testing::PatternBytes(150000, 11);
  const std::string movie(pattern.begin(), pattern.end());
  TINFSMemoryReader& reader = Load(PackArchive({{"m", movie}}, kProjectFormat));
  StreamPtr first = reader.OpenStream("m");
  // The upper-case name opens the same entry a second time.
  StreamPtr second = reader.OpenStream("M");
  std::string a(70000, '\0'), b(10, '\0');
  // first reads 70000 bytes and second only 10. When first then reads bytes 70000 to 70009, that
  // shows each stream keeps its own position.
  ASSERT_EQ(first->Read(a.data(), a.size()), a.size());
  ASSERT_EQ(second->Read(b.data(), b.size()), b.size());
  EXPECT_EQ(b, movie.substr(0, 10));
  ASSERT_EQ(first->Read(b.data(), b.size()), b.size());
  EXPECT_EQ(b, movie.substr(70000, 10));
  first.reset();  // closing one leaves the other readable
  // second goes on from byte 10 to the end after first is destroyed.
  EXPECT_EQ(ReadAll(*second), movie.substr(10));
}

TEST_F(ReaderTest, MissingEntriesRaiseTheDocumentedMessage) {
  TINFSMemoryReader& reader = Load(PackArchive({{"a", "1"}}, kZLibFormat));
  // Unary plus turns each captureless lambda into a function pointer, so the braced list has one
  // type. A missing name, an index equal to the count and a negative index all raise the same
  // message.
  for (auto open : {+[](TINFSCustomReader& r) { r.OpenStream("b"); },
                    +[](TINFSCustomReader& r) { r.OpenStream(1); },
                    +[](TINFSCustomReader& r) { r.OpenStream(-1); }}) {
    try {
      open(reader);
      FAIL();
    } catch (const EINFSException& error) {
      EXPECT_STREQ(error.what(), "Requested stream can't be opened because it does not exist.");
    }
  }
}

TEST_F(ReaderTest, RefusesToBeReadOrWrittenDirectly) {
  // An empty archive is enough. The reader is a stream, but it refuses direct reads and writes.
  TINFSMemoryReader& reader = Load(PackArchive({}, kZLibFormat));
  char byte;
  try {
    reader.Read(&byte, 1);
    FAIL();
  } catch (const EINFSInvalidStreamOperation& error) {
    EXPECT_STREQ(error.what(),
                 "TINFSCustomReader.Read error: Can't read directly from this stream. Instead use "
                 "the OpenStream method to get the data.");
  }
  try {
    reader.Write(&byte, 1);
    FAIL();
  } catch (const EINFSInvalidStreamOperation& error) {
    EXPECT_STREQ(error.what(), "Invalid stream operation. Cannot write to a read-only stream.");
  }
}

TEST_F(ReaderTest, DamagedArchivesRaiseTheirMessages) {
  const std::string kName = "\r\n\"\"";  // a memory reader has no file name
  // Each case starts from a valid two-entry stored archive and spoils one field before building.
  auto damaged = [](auto spoil) {
    RawArchive archive;
    archive.entries = {StoredEntry("a", "alpha"), StoredEntry("b", "beta")};
    spoil(archive);
    return archive;
  };
  struct Case {
    RawArchive archive;
    std::string message;
  };
  // Most messages end in a CRLF and the quoted file name, which is empty here. The unknown-format
  // message prints the id as three hex digits, so 99 shows as 063.
  const Case cases[] = {
      {damaged([](RawArchive& a) { a.signature = ".INFX"; }),
       "This file is not a INFS file:" + kName},
      {damaged([](RawArchive& a) { a.magic = 0x06B10904; }),
       "This file is not a INFS file:" + kName},
      {damaged([](RawArchive& a) { a.complete = 0; }), "This INFS file is incomplete:" + kName},
      {damaged([](RawArchive& a) { a.dir_start_shift = 100000; }),
       "This INFS file is incomplete:" + kName},
      {damaged([](RawArchive& a) { a.spoil_dir_digest = true; }),
       "The entry table of this INFS file is corrupted (MD5 Error):" + kName},
      {damaged([](RawArchive& a) { a.entries[1].signature = "INFZ"; }),
       "The entry table of this INFS file is invalid:" + kName},
      {damaged([](RawArchive& a) { a.entry_count = 3; }),
       "The entry table of this INFS file is invalid:" + kName},
      {damaged([](RawArchive& a) { a.entries[0].number_tag = kTagInt64; }),
       "Invalid property value"},
      {damaged([](RawArchive& a) { a.entries[0].name_tag = kTagDouble; }),
       "Invalid property value"},
      {damaged([](RawArchive& a) { a.dir_compression = 99; }),
       "Read error: Unknown compression format (ID : 063)"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadError(c.archive), c.message);
  // ".INFX" fails but ".infs" loads, so letter case alone does not make a signature wrong.
  EXPECT_EQ(LoadError(damaged([](RawArchive& a) { a.signature = ".infs"; })), "(loaded)");
}

// The header is 83 bytes: signature 5, magic 4, format identifier 16, then 58 bytes of fields.
TEST_F(ReaderTest, AFileEndingInsideTheHeaderIsIncomplete) {
  RawArchive archive;
  archive.entries = {StoredEntry("a", "alpha")};
  const std::vector<uint8_t> whole = archive.Build();
  const std::string kName = "\r\n\"\"";
  // Cuts shorter than 9 bytes end inside the signature (5) or magic (4) and count as not an INFS
  // file. From 9 bytes on, both are present and the file is reported as incomplete.
  const struct {
    std::size_t length;
    std::string message;
  } cases[] = {
      {0, "This file is not a INFS file:" + kName},
      {3, "This file is not a INFS file:" + kName},
      {7, "This file is not a INFS file:" + kName},
      {9, "This INFS file is incomplete:" + kName},
      {17, "This INFS file is incomplete:" + kName},
      {25, "This INFS file is incomplete:" + kName},  // right after the format identifier
      {26, "This INFS file is incomplete:" + kName},
      {82, "This INFS file is incomplete:" + kName},
  };
  for (const auto& c : cases) {
    // The cut is made inside the lambda, so LoadError both builds and loads it.
    const auto cut = [&] { return std::vector<uint8_t>(whole.begin(), whole.begin() + c.length); };
    EXPECT_EQ(LoadError(cut), c.message) << c.length;
  }
}

TEST_F(ReaderTest, AskedFormatQueryDecidesOnAnUnexpectedIdentifier) {
  RawArchive archive;
  // Changing one byte makes the format identifier unexpected, so format_query is asked.
  archive.format[3] = 0x42;
  bool supported = false;
  FormatGuid seen{};
  ReaderOptions options;
  // The callback's answer decides whether loading goes on. seen records the identifier it was
  // shown.
  options.format_query = [&](TINFSCustomReader&, const FormatGuid& found) {
    seen = found;
    return supported;
  };
  try {
    Load(archive.Build(), options);
    FAIL();
  } catch (const EINFSException& error) {
    EXPECT_STREQ(error.what(), "The format of this INFS file is not supported:\r\n\"\"");
  }
  EXPECT_EQ(seen, archive.format);
  supported = true;
  EXPECT_NO_THROW(Load(archive.Build(), options));
  options.expected_format = archive.format;
  // This query refuses every identifier, so a successful load shows it was not asked.
  options.format_query = [](TINFSCustomReader&, const FormatGuid&) { return false; };
  EXPECT_NO_THROW(Load(archive.Build(), options));  // the expected identifier needs no query
}

TEST_F(ReaderTest, ReadsEveryTextAndIntegerEncoding) {
  RawArchive archive;
  // One entry per name encoding. The size and number tags vary too, so several integer widths get
  // read.
  for (uint8_t tag : {kTagText8, kTagLongText8, kTagUtf16Text, kTagUtf8Text}) {
    RawEntry entry = StoredEntry("", "x");
    entry.name = tag == kTagUtf8Text ? "caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD" : "caf\xE9";
    entry.name_tag = tag;
    entry.size_tag = tag == kTagText8 ? kTagInt8 : kTagInt64;
    entry.number_tag = tag == kTagLongText8 ? kTagInt32 : kTagInt16;
    archive.entries.push_back(entry);
  }
  TINFSMemoryReader& reader = Load(archive.Build());
  ASSERT_EQ(reader.entries().size(), 4u);
  // The first three encodings all read back as the same single-byte name.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(reader.Entry(i).name, "caf\xE9") << i;
  EXPECT_EQ(reader.Entry(3).name, "caf\xE9 \x80 ?");  // Windows-1252; "?" where it has no sign
  // Every size reads as 1 whatever integer width it was stored in.
  for (const auto& entry : reader.entries()) EXPECT_EQ(entry.size, 1);
}

TEST_F(ReaderTest, ExtraInformationReplacesRepeatedNames) {
  TMemoryStream info;
  const std::vector<uint8_t> standard = testing::StandardInfoBlock("T");
  info.WriteBuffer(standard.data(), standard.size() - 2);  // without its empty extra list
  // The new list announces five items, each a name, a kind and a value.
  WriteIntegerValue(info, 5);
  auto item = [&info](const char* name, int64_t kind) {
    WriteTextValue(info, name);
    WriteIntegerValue(info, kind);
  };
  item("Author", kExtraText), WriteTextValue(info, "Ann");
  item("Count", kExtraInteger), WriteIntegerValue(info, 42);
  item("Ratio", kExtraFloat), WriteDoubleValue(info, 0.25);
  // COUNT matches Count regardless of case. It replaces the value and kind but keeps the first
  // spelling of the name, which leaves four fields.
  item("COUNT", kExtraBoolean), WriteIntegerValue(info, 7);
  // Kind 9 is none of the named kinds, and its value is read as text.
  item("Other", 9), WriteTextValue(info, "as text");
  RawArchive archive;
  archive.info = info.bytes();
  const TINFSFileExtraInfoList& extra = Load(archive.Build()).extra_info();
  ASSERT_EQ(extra.fields().size(), 4u);
  EXPECT_EQ(std::get<std::string>(extra.Find("author")->value), "Ann");
  EXPECT_EQ(extra.Find("count")->kind, kExtraBoolean);
  EXPECT_EQ(extra.Find("count")->name, "Count");
  // The boolean was written as integer 7 and reads back as true.
  EXPECT_TRUE(std::get<bool>(extra.Find("Count")->value));
  EXPECT_EQ(std::get<double>(extra.Find("ratio")->value), 0.25);
  EXPECT_EQ(std::get<std::string>(extra.Find("other")->value), "as text");
}

TEST_F(ReaderTest, UnregisteredEntryFormatFailsOnOpen) {
  RawArchive archive;
  archive.entries = {StoredEntry("a", "alpha")};
  // The entry table still loads. The unregistered id only fails when the entry is opened, and 0xAB
  // prints as 0AB.
  archive.entries[0].compression = 0xAB;
  TINFSMemoryReader& reader = Load(archive.Build());
  try {
    reader.OpenStream("a");
    FAIL();
  } catch (const EINFSDecompressionError& error) {
    EXPECT_STREQ(error.what(), "Read error: Unknown compression format (ID : 0AB)");
  }
}

TEST_F(ReaderTest, EveryLiveReaderIsListed) {
  // The list is global, so the test compares sizes against where it started.
  const std::size_t before = TINFS_ActiveReaders::Readers().size();
  const std::vector<uint8_t> bytes = PackArchive({}, kZLibFormat);
  {
    TINFSMemoryReader a(bytes), b(bytes);
    EXPECT_EQ(TINFS_ActiveReaders::Readers().size(), before + 2);
    // Each reader is appended when constructed, so the newest is last.
    EXPECT_EQ(TINFS_ActiveReaders::Readers().back(), &b);
  }
  EXPECT_EQ(TINFS_ActiveReaders::Readers().size(), before);
  std::vector<uint8_t> broken = bytes;
  // Spoiling the first byte breaks the signature, so construction throws.
  broken[0] = 'x';
  EXPECT_THROW(TINFSMemoryReader{broken}, EINFSException);
  EXPECT_EQ(TINFS_ActiveReaders::Readers().size(), before);  // a failed load leaves no trace
  // This reader has no owner in the test. The check below shows FreeAll empties the list, this
  // reader included.
  new TINFSMemoryReader(bytes);
  TINFS_ActiveReaders::FreeAll();
  EXPECT_TRUE(TINFS_ActiveReaders::Readers().empty());
}

}  // namespace
}  // namespace infs
