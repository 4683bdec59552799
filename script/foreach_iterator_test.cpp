#include "script/foreach_iterator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring_test_util.h"
#include "platform/locale_settings.h"
#include "records/record.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/fast_paths.h"
#include "script/name_table.h"
#include "script/parser_test_util.h"
#include "selection/local_selection.h"

namespace {

// The items an iterator delivers as texts ("#n" for numbers, "@n" for dates, "E" and the
// code for errors), at most limit of them.
std::vector<std::string> Walk(CForLoopIdent& loop, int limit = 50) {
  std::vector<std::string> items;
  while (int(items.size()) < limit && loop.Next()) {
    const ScriptValue& value = loop.mValue;
    char number[64];
    std::snprintf(number, sizeof number, "#%.0f", value.payload.number);
    if (value.kind == kValueNumber)
      items.push_back(number);
    else if (value.kind == kValueDate)
      items.push_back("@" + std::to_string(value.payload.date));
    else if (value.kind == kValueHandle)
      items.push_back("h" + std::to_string(value.payload.scriptHandle));
    else
      items.emplace_back(value.Text());
  }
  return items;
}

using Items = std::vector<std::string>;

TEST(ForeachRangeTest, WalksFromStartToEndByStep) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::int64_t start, end, step;
    Items items;
  };
  const Case cases[] = {
      {1, 3, 1, {"#1", "#2", "#3"}},
      {3, 1, -1, {"#3", "#2", "#1"}},
      {1, 3, 0, {}},
      {1, 1, 1, {"#1"}},
      {1, 6, 2, {"#1", "#3", "#5"}},
      {3, 1, 1, {}},
      // No step past the largest number wraps around into a loop without end.
      {kMax - 1, kMax, 5, {"#9223372036854775808"}},  // kMax - 1 as a double
  };
  for (const Case& c : cases) {
    CForLoopNumericRangeIdent loop(c.start, c.end, c.step, 0, nullptr);
    EXPECT_EQ(Walk(loop), c.items) << c.start << ".." << c.end << " by " << c.step;
    EXPECT_FALSE(loop.Next());
  }
}

TEST(ForeachListTest, SplitsTextsAtTheirDelimiter) {
  struct Case {
    const char* text;
    bool tableFlag;
    Items items;
  };
  const Case cases[] = {
      {"a, b,c", true, {"a", "b", "c"}},
      {"a,,b", true, {"a", "", "b"}},
      {"a,b,", true, {"a", "b"}},
      {"", true, {}},
      {"a ,  b", true, {"a ", "b"}},  // spaces before a delimiter stay
      {"x,y\nz,w", true, {"x,y", "z,w"}},
      {"x,y\rz", true, {"x,y", "z"}},
      {"one", true, {"one"}},
      // The report interpreter's lists: a short "first...last" is a range.
      {"1...3", false, {"#1", "#2", "#3"}},
      {"2.6...4.4", false, {"#3", "#4"}},
      {"-1...1", false, {"#-1", "#0", "#1"}},
      {"1...3", true, {"1...3"}},
      {"...3", false, {"...3"}},
      {"a...b", false, {"a...b"}},
  };
  for (const Case& c : cases) {
    ScriptValue text;
    text.SetText(c.text);
    CForLoopListIdent loop(text, 0, nullptr, c.tableFlag);
    text.Clear();  // the iterator keeps its own copy
    EXPECT_EQ(Walk(loop), c.items) << c.text;
  }
}

// The iterator an identifier is, told by its holding, is the one AsLoopIterator answers.
TEST(ForeachRangeTest, AnIdentifiersIteratorIsToldWithoutAVirtualCall) {
  CForLoopNumericRangeIdent range(1, 2, 1, 0, nullptr);
  ScriptValue text;
  text.SetText("a,b");
  CForLoopListIdent list(text, 0, nullptr, true);
  text.Clear();
  CVariable plain(CVariable::kPlain);
  CVariable computed;
  for (CIdentifier* identifier : std::initializer_list<CIdentifier*>{&range, &list, &plain, &computed})
    EXPECT_EQ(LoopIteratorOf(identifier), identifier->AsLoopIterator());
  EXPECT_EQ(LoopIteratorOf(&list), &list);
  EXPECT_EQ(LoopIteratorOf(nullptr), nullptr);
}

TEST(ForeachListTest, TakeListItemKeepsSpacesWhenAsked) {
  std::string_view list = "a,  b";
  std::string_view item;
  EXPECT_TRUE(TakeListItem(list, item, ',', false));
  EXPECT_EQ(item, "a");
  EXPECT_EQ(list, "  b");
  EXPECT_TRUE(TakeListItem(list, item, ',', false));
  EXPECT_EQ(item, "  b");
  EXPECT_FALSE(TakeListItem(list, item, ',', false));
}

TEST(ForeachArrayTest, VisitsTheKeysInKeyOrderAsTheirOwnKinds) {
  auto* array = new CAssociativeArray;
  CVariable holder;
  holder.mValue.SetArray(array);  // the variable's reference
  // Keys of every width, across the eight digits read at a time, at the ends of the range
  // and below 0 (their texts sort the minus first).
  for (double key : {10.0, 2.0, 7.0, 0.0, 12345678.0, 123456789.0, 2147483647.0, -5.0, -2147483647.0}) {
    ScriptValue value;
    value.SetNumber(key);
    holder.Element(value);
  }
  {
    CForLoopArrayIdent loop(array, 0, nullptr);
    EXPECT_EQ(Walk(loop), (Items{"#-5", "#-2147483647", "#0", "#2", "#7", "#10", "#12345678", "#123456789",
                                 "#2147483647"}));
  }
  auto* mixed = new CAssociativeArray;
  CVariable mixedHolder;
  mixedHolder.mValue.SetArray(mixed);
  ScriptValue key;
  key.SetText("beta");
  mixedHolder.Element(key);
  key.SetDate(3789504000u);
  mixedHolder.Element(key);
  key.SetHandle(77);
  mixedHolder.Element(key);
  key.Clear();
  CForLoopArrayIdent loop(mixed, 0, nullptr);
  Items items = Walk(loop);
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (Items{"@3789504000", "beta", "h77"}));
}

// A compact array's keys are delivered without making its elements, as the elements would
// deliver them; with the fast paths off the loop makes them.
TEST(ForeachArrayTest, CompactKeysAreVisitedWithoutMakingTheElements) {
  for (const bool fast : {true, false}) {
    StScriptFastPaths paths(fast);
    auto* array = new CAssociativeArray;
    for (double key : {7.0, 8.0, 9.0, 10.0}) *array->CompactNumber(key) = key * 2;
    ASSERT_TRUE(array->Compact());
    {
      CForLoopArrayIdent loop(array, 0, nullptr);
      EXPECT_EQ(Walk(loop), (Items{"#7", "#8", "#9", "#10"})) << fast;
    }
    EXPECT_EQ(array->Compact(), fast);
    EXPECT_EQ(array->Count(), 4);
    array->Release();
  }
}

TEST(ForeachIteratorTest, OnlyTableLoopsAnswerIsLast) {
  SetFatalExitHook(ThrowFatalExit);
  CForLoopNumericRangeIdent loop(1, 2, 1, 0, nullptr);
  EXPECT_THROW(loop.IsLast(), FatalExit);
  EXPECT_EQ(loop.GetRecord(), nullptr);
  EXPECT_EQ(loop.IdentifierClass(), kClassLoopControl);
}

TEST(ForeachIteratorTest, DownloadAddressesAreOnlyHttpAndHttps) {
  struct Case {
    const char* path;
    bool download;
  };
  for (const Case& c : {Case{"http://example.org/a.csv", true}, Case{"https://example.org/a", true},
                        Case{"httpx/../f", false}, Case{"http:/x", false}, Case{"HTTP://x", false},
                        Case{"http", false}, Case{"file:///tmp/a", false}, Case{"ftp://x", false}}) {
    EXPECT_EQ(IsDownloadAddress(c.path), c.download) << c.path;
  }
}

// Replacing an iterator of a scope by a nested loop of the same name frees the old one
// exactly once, whatever it holds (ASan and LSan watch this).
TEST(ForeachIteratorTest, ANestedLoopOfTheSameNameReplacesTheOuterOnce) {
  CNameTable* scope = new CNameTable(nullptr, "local");
  ScriptValue text;
  text.SetText("a,b");
  auto* outer = new CForLoopListIdent(text, 0, scope, true);
  outer->SetName(P("i"));
  scope->Insert(outer);
  ASSERT_TRUE(outer->Next());

  auto* array = new CAssociativeArray;
  auto* inner = new CForLoopArrayIdent(array, 0, scope);
  array->Release();  // the iterator holds the only reference now
  inner->SetName(P("I"));
  EXPECT_TRUE(scope->Insert(inner));  // the outer one is disposed here
  EXPECT_EQ(CNameTable::Lookup(scope, P("i"), 1), inner);

  // A clone is a plain variable holding the current item: the source stays owned once.
  auto* range = new CForLoopNumericRangeIdent(5, 6, 1, 0, scope);
  range->Next();
  CObject* copy = range->Clone();
  auto* copied = dynamic_cast<CVariable*>(copy);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(dynamic_cast<CForLoopIdent*>(copy), nullptr);
  EXPECT_EQ(copied->mValue.payload.number, 5);
  EXPECT_TRUE(IsRangeLoop(*range));
  EXPECT_TRUE(IsPlainVariable(*copied) && !IsRangeLoop(*copied));
  // Any other loop's item is read as it is held, but it is neither plain nor stepped.
  EXPECT_TRUE(HoldsPlainValue(*inner) && !IsPlainVariable(*inner) && !IsRangeLoop(*inner));
  copy->Dispose();
  range->Dispose();
  text.Clear();
  scope->DisposeAll();
}

// ---- Files ----

class ForeachFileTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / "loops";
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    gFileLoopDownloader = nullptr;
    gScriptPathCheck = nullptr;
  }
  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  Items Lines(const std::string& path) {
    CForLoopFileIdent loop(path.c_str(), 0, nullptr);
    return Walk(loop);
  }
  std::filesystem::path folder;
};

TEST_F(ForeachFileTest, DeliversEachLineWithoutItsLineEnd) {
  struct Case {
    std::string content;
    Items lines;
  };
  const std::string longLine(25000, 'x');
  const Case cases[] = {
      {"a\nb\nc", {"a", "b", "c"}},          // the last line needs no line end
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},           // CR LF files split at CR, the LF dropped
      {"a\rb", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"tab\t\x01\n", {"tab\t"}},           // trailing controls go, a tab stays
      {"", {}},
      {"caf\xE9\n", {"caf\xC3\xA9"}},        // not UTF-8: read as the ANSI code page
      {longLine, {std::string(10000, 'x'), std::string(10000, 'x'), std::string(5000, 'x')}},
  };
  int n = 0;
  for (const Case& c : cases) EXPECT_EQ(Lines(Write("f" + std::to_string(++n), c.content)), c.lines) << n;
}

TEST_F(ForeachFileTest, OpensFileAddressesAndRefusesWhatScriptsMayNotRead) {
  const std::string path = Write("plain.txt", "one\ntwo\n");
  EXPECT_EQ(Lines("file://" + path), (Items{"one", "two"}));
  EXPECT_EQ(Lines((folder / "missing.txt").string()), Items{});
  // Without the function library's check, "." and ".." components are refused.
  EXPECT_EQ(Lines((folder / ".." / "loops" / "plain.txt").string()), Items{});
  gScriptPathCheck = [](const char*) { return false; };
  EXPECT_EQ(Lines(path), Items{});
}

TEST_F(ForeachFileTest, DownloadsFailAsFileAccessErrorsWithTheTransferCodeLogged) {
  // No transfer service yet: a clear error and no pass.
  {
    CForLoopFileIdent loop("http://example.org/a.csv", 0, nullptr);
    EXPECT_FALSE(loop.Next());
    ASSERT_TRUE(loop.mValue.IsError());
    EXPECT_EQ(loop.mValue.payload.code, kErrFileAccess);
    EXPECT_NE(GetLastMessage().find("downloads are not available"), std::string::npos);
  }
  // 100,000 + 28 does not fit an error code: error 53, and 28 in the log.
  gFileLoopDownloader = [](const char*, const char*) { return std::int32_t(28); };
  CForLoopFileIdent loop("https://user:secret@example.org/a.csv", 0, nullptr);
  EXPECT_FALSE(loop.Next());
  EXPECT_EQ(loop.mValue.payload.code, kErrFileAccess);
  const std::string logged = GetLastMessage();
  EXPECT_NE(logged.find("transfer error 28"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("secret"), std::string::npos);
}

TEST_F(ForeachFileTest, ADownloadedFileIsReadAndDeletedAtTheEnd) {
  static std::string sFetched;
  gFileLoopDownloader = [](const char* url, const char* path) {
    sFetched = path;
    std::ofstream(path) << "from " << url << "\nend\n";
    return std::int32_t(0);
  };
  {
    CForLoopFileIdent loop("http://example.org/x", 0, nullptr);
    EXPECT_EQ(Walk(loop), (Items{"from http://example.org/x", "end"}));
    EXPECT_NE(sFetched.find("From Brantovale ("), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(sFetched));
  }
  EXPECT_FALSE(std::filesystem::exists(sFetched));
}

// ---- Tables ----

// A selection over the real record file that cannot load the record at one position.
class FailingSelection : public CFilesystemSelection {
 public:
  FailingSelection(CLFile* file, std::int32_t failAt) : CFilesystemSelection(file), mFailAt(failAt) {}
  CObject* Clone() override { return new FailingSelection(*this); }
  bool LoadRecordAt(std::int32_t position, void* recordData) override {
    return position != mFailAt && CFilesystemSelection::LoadRecordAt(position, recordData);
  }
  std::int32_t mFailAt;
};

class ForeachTableTest : public record_test::RecordDatabaseTest {
 protected:
  ForeachTableTest() : RecordDatabaseTest(&CurrentSchema()) {}
  static constexpr std::int16_t kTable = 3;  // Department

  // Adds three records through selection, selects them all and returns their
  // SequenceNumbers.
  std::vector<std::uint32_t> AddThree(CSelection* selection) {
    std::vector<std::uint32_t> numbers;
    std::vector<unsigned char> data(std::size_t(selection->RecordLength() - kRecordHeaderBytes));
    for (int i = 0; i < 3; ++i) {
      selection->ClearRecordBuffer(data.data());
      EXPECT_EQ(selection->AddNewRecord(data.data()), noErr);
      numbers.push_back(selection->CurrentSequenceNumber());
    }
    selection->SelectAll();
    return numbers;
  }
  // A record bound to a copy of selection, as the loop start makes it.
  static CRecord* LoopRecord(CSelection* selection) {
    auto* record = new CRecord;
    record->AttachSelection(static_cast<CSelection*>(selection->Clone()));
    return record;
  }
  // The reading the field reader chooses for field, of the given kind, made by hand.
  static void ChooseReading(CForLoopSelectionIdent& loop, std::int16_t field, LoopFieldKind kind) {
    LoopFieldReading& reading = *loop.ChosenReading(field);
    reading.kind = kind;
    reading.def = &loop.GetRecord()->Field(field);
    reading.offset = reading.def->offset - kRecordHeaderBytes;
  }
};

TEST_F(ForeachTableTest, LoadsEachRecordAndKnowsTheLast) {
  record_test::Owned<CSelection> all(NewSelection(kTable));
  const std::vector<std::uint32_t> numbers = AddThree(all.get());
  CForLoopSelectionIdent loop(LoopRecord(all.get()), 0, nullptr);
  ASSERT_NE(loop.GetRecord(), nullptr);
  std::vector<std::uint32_t> loaded;
  std::vector<bool> last;
  Items items;
  while (loop.Next()) {
    items.push_back(std::to_string(static_cast<int>(loop.mValue.payload.number)));
    loaded.push_back(loop.GetRecord()->Selection()->CurrentSequenceNumber());
    last.push_back(loop.IsLast());
  }
  EXPECT_EQ(items, (Items{"1", "2", "3"}));
  EXPECT_EQ(loaded, numbers);
  EXPECT_EQ(last, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(all->Count(), 3);  // the loop's own copy moved, not this one
}

TEST_F(ForeachTableTest, ARecordThatCannotBeLoadedEndsTheLoopWithError1005) {
  FailingSelection* failing = new FailingSelection(LocalRecordFile(kTable), 1);
  AddThree(failing);
  auto* record = new CRecord;
  record->AttachSelection(failing);
  record->ownsSelection = 1;  // the record may own it too: still disposed once
  CForLoopSelectionIdent loop(record, 0, nullptr);
  EXPECT_TRUE(loop.Next());
  EXPECT_FALSE(loop.Next());
  ASSERT_TRUE(loop.mValue.IsError());
  EXPECT_EQ(loop.mValue.payload.code, kErrRecordLoad);
}

TEST_F(ForeachTableTest, ALoopReadingSomeFieldsLoadsThemAloneUntilMoreIsAskedFor) {
  constexpr std::int16_t kCode = 4, kDescription = 5;  // Department's Code and Description
  record_test::Owned<CSelection> all(NewSelection(kTable));
  {
    CRecord record;
    record.AttachSelection(all.get());
    for (const char* code : {"A1", "B2"}) {
      record.Clear();
      record_test::SetText(record, kCode, code);
      record_test::SetText(record, kDescription, std::string("about ") + code);
      ASSERT_EQ(record.Write(), noErr);
    }
  }
  all->SelectAll();
  CForLoopSelectionIdent loop(LoopRecord(all.get()), 0, nullptr);
  const std::int16_t code[] = {kCode};
  ASSERT_TRUE(loop.NextReading(code));
  CRecord* record = loop.RecordForField(kCode);
  EXPECT_EQ(record_test::FieldText(*record, kCode), "A1");
  EXPECT_EQ(record_test::FieldText(*record, kDescription), "");  // not read
  // Another field loads the whole record.
  EXPECT_EQ(record_test::FieldText(*loop.RecordForField(kDescription), kDescription), "about A1");
  ASSERT_TRUE(loop.NextReading(code));
  EXPECT_EQ(record_test::FieldText(*loop.RecordForField(kCode), kCode), "B2");
  EXPECT_EQ(record_test::FieldText(*record, kDescription), "about A1");  // as it was
  EXPECT_EQ(record_test::FieldText(*loop.GetRecord(), kDescription), "about B2");
  EXPECT_FALSE(loop.NextReading(code));
  // A field the record cannot read alone (a header field) loads the whole record.
  CForLoopSelectionIdent again(LoopRecord(all.get()), 0, nullptr);
  const std::int16_t header[] = {kCode, 1};
  ASSERT_TRUE(again.NextReading(header));
  EXPECT_EQ(record_test::FieldText(*again.RecordForField(kCode), kDescription), "about A1");
}

// A loop whose fields each have a reading that reads them as stored reads them from the
// stored record without loading the record object, as the record object would give them;
// a record changed between passes is read as it stands, and any other field loads the
// record. With the fast paths off the fields are read from the record object.
TEST_F(ForeachTableTest, ALoopReadsItsStoredTextsWithoutLoadingTheRecord) {
  constexpr std::int16_t kCode = 4, kDescription = 5;  // Department's Code and Description
  record_test::Owned<CSelection> all(NewSelection(kTable));
  {
    CRecord record;
    record.AttachSelection(all.get());
    for (const char* code : {"A1", "", "C3"}) {
      record.Clear();
      record_test::SetText(record, kCode, code);
      record_test::SetText(record, kDescription, std::string("about ") + code);
      ASSERT_EQ(record.Write(), noErr);
    }
  }
  all->SelectAll();
  const std::int16_t code[] = {kCode};
  for (const bool fast : {true, false}) {
    StScriptFastPaths paths(fast);
    CForLoopSelectionIdent loop(LoopRecord(all.get()), 0, nullptr);
    // The reading the field reader chooses for a short stored text.
    ChooseReading(loop, kCode, LoopFieldKind::kStoredText);
    const auto stored = [&loop](std::int16_t field) {
      const StoredLoopField* value = loop.StoredField(field);
      return value && value->isText ? std::string(value->text) : std::string("(none)");
    };
    ASSERT_TRUE(loop.NextReading(code));
    EXPECT_EQ(stored(kCode), fast ? "A1" : "(none)");
    EXPECT_EQ(stored(kDescription), "(none)");  // not one of the loop's fields
    EXPECT_EQ(record_test::FieldText(*loop.RecordForField(kDescription), kDescription), "about A1");
    EXPECT_EQ(stored(kCode), "(none)") << "read from the loaded record now";
    EXPECT_EQ(record_test::FieldText(*loop.RecordForField(kCode), kCode), "A1");
    ASSERT_TRUE(loop.NextReading(code));
    EXPECT_EQ(stored(kCode), fast ? "" : "(none)");  // no entry: an empty text
    {
      // The third record changed before the loop reaches it.
      CRecord other;
      other.AttachSelection(all.get());
      ASSERT_TRUE(other.LoadAt(2));
      record_test::SetText(other, kCode, fast ? "D4" : "E5");
      ASSERT_EQ(other.Write(), noErr);
      other.selection = nullptr;
    }
    // Read as the run time reads it: as stored where the loop did, else from the record.
    ASSERT_TRUE(loop.NextReading(code));
    const StoredLoopField* value = loop.StoredField(kCode);
    EXPECT_EQ(value ? std::string(value->text) : record_test::FieldText(*loop.RecordForField(kCode), kCode),
              fast ? "D4" : "E5");
    EXPECT_FALSE(loop.NextReading(code));
  }
}

// Each text is read as the run time reads it (as stored where the loop gives it, else from
// the record object) the same with the fast paths on and off, at the edges of the short
// ASCII read: empty, multi-byte, one byte short of the field and one of the field's whole
// length (which the record cuts as it stores it). On, every one is read as stored, found
// ASCII but the multi-byte one.
TEST_F(ForeachTableTest, StoredTextsReadTheSameAtTheEdgesOfTheShortASCIIRead) {
  constexpr std::int16_t kCode = 4;  // Department's Code
  record_test::Owned<CSelection> all(NewSelection(kTable));
  std::vector<std::string> codes;
  {
    CRecord record;
    record.AttachSelection(all.get());
    const std::size_t length = std::size_t(std::min<int>(record.Field(kCode).length, 256));
    codes = {"A1", "", "\xC3\x89t\xC3\xA9", std::string(length - 1, 'x'), std::string(length, 'y'), "a@b"};
    for (const std::string& code : codes) {
      record.Clear();
      record_test::SetText(record, kCode, code);
      ASSERT_EQ(record.Write(), noErr);
    }
  }
  all->SelectAll();
  const std::int16_t code[] = {kCode};
  std::vector<std::string> ways[2];
  for (const bool fast : {false, true}) {
    StScriptFastPaths paths(fast);
    CForLoopSelectionIdent loop(LoopRecord(all.get()), 0, nullptr);
    ChooseReading(loop, kCode, LoopFieldKind::kStoredText);
    for (std::size_t k = 0; loop.NextReading(code); ++k) {
      const StoredLoopField* value = loop.StoredField(kCode);
      const bool asStored = value != nullptr;
      ways[fast].push_back(asStored ? std::string(value->text) : record_test::FieldText(*loop.RecordForField(kCode), kCode));
      if (!fast) continue;
      ASSERT_TRUE(asStored) << k;
      EXPECT_EQ(value->ascii, k != 2) << k;
      // A second read of the record gives the value read first.
      EXPECT_EQ(loop.StoredField(kCode), value) << k;
    }
  }
  EXPECT_EQ(ways[1], ways[0]);
  EXPECT_EQ(ways[0].size(), codes.size());
}

// A money field read as stored gives the number the record object gives, both ways, for the
// amounts around the one-word read of its text: none, a few cents, five whole digits (the
// most it reads), six, and signed ones (which the digit reader reads).
TEST_F(ForeachTableTest, StoredAmountsReadAsTheRecordGivesThem) {
  constexpr std::int16_t kAccounts = 0, kCode = 4, kBalanceLimit = 22;  // Account's Code and BalanceLimit
  const double amounts[] = {0, 0.07, 12.5, 99999.99, 100000, 123456.78, -1.5, -99999.99};
  record_test::Owned<CSelection> all(NewSelection(kAccounts));
  {
    CRecord record;
    record.AttachSelection(all.get());
    int code = 1000;
    for (const double amount : amounts) {
      record.Clear();
      record_test::SetText(record, kCode, std::to_string(++code));
      record_test::SetMoney(record, kBalanceLimit, amount);
      ASSERT_EQ(record.Write(), noErr);
    }
  }
  all->SelectAll();
  const std::int16_t limit[] = {kBalanceLimit};
  std::vector<double> ways[2];
  for (const bool fast : {false, true}) {
    StScriptFastPaths paths(fast);
    CForLoopSelectionIdent loop(LoopRecord(all.get()), 0, nullptr);
    ChooseReading(loop, kBalanceLimit, LoopFieldKind::kMoney);
    const LoopFieldReading& reading = *loop.ChosenReading(kBalanceLimit);
    while (loop.NextReading(limit)) {
      const StoredLoopField* value = loop.StoredField(kBalanceLimit);
      EXPECT_EQ(value != nullptr, fast);
      ScriptValue loaded;
      if (!value) ASSERT_TRUE(ReadAsChosen(reading, *loop.RecordForField(kBalanceLimit), loaded));
      ways[fast].push_back(value ? value->number : loaded.payload.number);
    }
  }
  EXPECT_EQ(ways[1], ways[0]);
  EXPECT_EQ(ways[0], std::vector<double>(std::begin(amounts), std::end(amounts)));
}

// The loop's fields give the record as it was when the loop read it, though the record is
// rewritten in its block before they are read: a short text and a short amount (read with
// the record), a multi-byte text and a long amount (decoded at their first read), an empty
// text, each record made longer or shorter, both ways.
TEST_F(ForeachTableTest, FieldsReadAfterTheirRecordChangedGiveItAsTheLoopReadIt) {
  constexpr std::int16_t kAccounts = 0, kCode = 4, kDescription = 8, kBalanceLimit = 22;  // of Account
  struct Row {
    std::string code;
    double limit;
  };
  const std::vector<Row> rows = {{"A1", 12.5}, {"\xC3\x89t\xC3\xA9", 1234567.5}, {"", 0}, {"D4", -3}};
  const std::vector<Row> changed = {{"a much longer code", 7}, {"x", 0.01}, {"E5", 99999.99}, {"", 1}};
  record_test::Owned<CSelection> all(NewSelection(kAccounts));
  const auto write = [&](const std::vector<Row>& values, bool add) {
    CRecord record;
    record.AttachSelection(all.get());
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (add) {
        record.Clear();
        record_test::SetText(record, kCode, std::to_string(1001 + k));
      } else {
        ASSERT_TRUE(record.LoadAt(std::int32_t(k)));
      }
      record_test::SetText(record, kDescription, values[k].code);
      record_test::SetMoney(record, kBalanceLimit, values[k].limit);
      ASSERT_EQ(record.Write(), noErr);
    }
    record.selection = nullptr;
  };
  write(rows, true);
  all->SelectAll();
  const std::int16_t fields[] = {kDescription, kBalanceLimit};
  std::vector<std::string> ways[2];
  for (const bool fast : {false, true}) {
    StScriptFastPaths paths(fast);
    write(rows, false);
    CForLoopSelectionIdent loop(LoopRecord(all.get()), 0, nullptr);
    ChooseReading(loop, kDescription, LoopFieldKind::kStoredText);
    ChooseReading(loop, kBalanceLimit, LoopFieldKind::kMoney);
    const LoopFieldReading limit = *loop.ChosenReading(kBalanceLimit);
    for (std::int32_t k = 0; loop.NextReading(fields); ++k) {
      {
        // The record just read rewritten through another record object.
        CRecord other;
        other.AttachSelection(all.get());
        ASSERT_TRUE(other.LoadAt(k));
        record_test::SetText(other, kDescription, changed[std::size_t(k)].code);
        record_test::SetMoney(other, kBalanceLimit, changed[std::size_t(k)].limit);
        ASSERT_EQ(other.Write(), noErr);
        other.selection = nullptr;
      }
      const StoredLoopField* amount = loop.StoredField(kBalanceLimit);
      ScriptValue loaded;
      if (!amount) {
        ASSERT_TRUE(ReadAsChosen(limit, *loop.RecordForField(kBalanceLimit), loaded));
      }
      const StoredLoopField* code = loop.StoredField(kDescription);
      EXPECT_EQ(code != nullptr && amount != nullptr, fast) << k;
      ways[fast].push_back((code ? std::string(code->text) : record_test::FieldText(*loop.RecordForField(kDescription), kDescription)) +
                           "/" + std::to_string(amount ? amount->number : loaded.payload.number));
    }
  }
  EXPECT_EQ(ways[1], ways[0]);
  std::vector<std::string> expected;
  for (const Row& row : rows) expected.push_back(row.code + "/" + std::to_string(row.limit));
  EXPECT_EQ(ways[0], expected);
}

// A loop asked for other fields than at its pass before chooses them anew, for one to five
// fields with only the last one other (up to four are compared as one word): each field
// reads the record's value, both ways, and on the fast path the new one as stored.
TEST_F(ForeachTableTest, OtherFieldsAtTheNextPassAreChosenAnew) {
  // Account's Code, Group, Category, PandL, AccountantCode and Currency: texts.
  const std::vector<std::int16_t> texts = {4, 6, 7, 9, 17, 19};
  constexpr std::int16_t kAccounts = 0;
  record_test::Owned<CSelection> all(NewSelection(kAccounts));
  {
    CRecord record;
    record.AttachSelection(all.get());
    for (int k = 0; k < 2; ++k) {
      record.Clear();
      for (const std::int16_t field : texts) record_test::SetText(record, field, std::to_string(field * 10 + k));
      ASSERT_EQ(record.Write(), noErr);
    }
  }
  all->SelectAll();
  for (std::size_t n = 1; n <= 5; ++n) {
    std::vector<std::int16_t> first(texts.begin(), texts.begin() + std::ptrdiff_t(n));
    std::vector<std::int16_t> second = first;
    second.back() = texts[5];
    std::vector<std::string> ways[2];
    for (const bool fast : {false, true}) {
      StScriptFastPaths paths(fast);
      CForLoopSelectionIdent loop(LoopRecord(all.get()), 0, nullptr);
      for (const std::int16_t field : texts) ChooseReading(loop, field, LoopFieldKind::kStoredText);
      for (const std::vector<std::int16_t>* fields : {&first, &second}) {
        ASSERT_TRUE(loop.NextReading(*fields)) << n;
        const std::int16_t last = fields->back();
        const StoredLoopField* value = loop.StoredField(last);
        EXPECT_EQ(value != nullptr, fast) << n << " " << last;
        ways[fast].push_back(value ? std::string(value->text)
                                   : record_test::FieldText(*loop.RecordForField(last), last));
      }
    }
    EXPECT_EQ(ways[1], ways[0]) << n;
    EXPECT_EQ(ways[0], (std::vector<std::string>{std::to_string(first.back() * 10), "191"})) << n;
  }
}

TEST_F(ForeachTableTest, AnEmptySelectionRunsNoPass) {
  record_test::Owned<CSelection> none(NewSelection(kTable));
  CForLoopSelectionIdent loop(LoopRecord(none.get()), 0, nullptr);
  EXPECT_FALSE(loop.Next());
  EXPECT_TRUE(loop.IsLast());  // count 0: the next record number 1 is count + 1
}

}  // namespace
