// CTextScanner: line-end detection, the CSV rewrite (with Python's csv module as the
// oracle for well-formed files), the field rules, sub-fields, the UTF-8 rule, moving
// forwards and backwards, header modes, cut lines, and a mutation loop over SplitLine (short
// by default, long with BV_LONG=1; the block-wise split against the general one) meant to
// run under the sanitizers.
#include "storage/text_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/encodings.h"
#include "platform/testing/run_tool.h"
#include "storage/file_test_util.h"
#include "storage/storage_fast_paths.h"
#include "storage/text_file.h"
#include "storage/text_io_test_util.h"

namespace {

using Fields = std::vector<std::string>;

std::string Text(ConstStr255Param text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

// A scanner over text held on disk (buffered, as imports read) or in memory.
class TextScannerTest : public testing::Test, public testing::WithParamInterface<bool> {
 protected:
  void TearDown() override { Close(); }

  CTextScanner* Scan(const std::string& content, std::int16_t mode = kScanTabs, bool onDisk = false) {
    Close();
    if (onDisk) {
      mFolder = MakeScratchFolder();
      const std::string path = mFolder + "/in.txt";
      WriteTextFile(path, content);
      mFile = new CTextFile;
      mFile->Init();
      EXPECT_EQ(mFile->SetPath(path.c_str()), noErr);
      EXPECT_EQ(mFile->Open(GENERIC_READ), noErr);
      mFile->SetBufferSize(4096);
    } else {
      mFile = MemTextFileWith(content);
    }
    mScanner = new CTextScanner;
    mScanner->Init(mFile);
    mScanner->mode = mode;
    return mScanner;
  }

  void Close() { DisposeScannerAndFile(mScanner, mFile); }

  Fields FieldsOf(CTextScanner* scanner) {
    Fields fields;
    Str255 field;
    for (std::int32_t n = 1; n <= scanner->FieldCount(); ++n) fields.push_back(Text(scanner->GetField(n, field, false)));
    return fields;
  }

  // Every line of the file as its fields.
  std::vector<Fields> AllLines(CTextScanner* scanner) {
    std::vector<Fields> lines;
    scanner->Rewind();
    while (!scanner->AtEnd()) {
      scanner->NextLine();
      lines.push_back(FieldsOf(scanner));
    }
    return lines;
  }

  std::string mFolder;
  CTextFile* mFile = nullptr;
  CTextScanner* mScanner = nullptr;
};

TEST_F(TextScannerTest, DetectsLineEndsAndReadsEveryConvention) {
  struct Case {
    std::string content;
    std::uint8_t delimiter;
  };
  const Case cases[] = {
      {"a\tb\nc\td\n", '\n'},
      {"a\tb\r\nc\td\r\n", '\r'},  // CR LF: read with CR, the LFs dropped
      {"a\tb\rc\td\r", '\r'},
      {"a\tb\nc\td", '\n'},        // no line end after the last line
  };
  for (bool onDisk : {false, true}) {
    for (const Case& c : cases) {
      CTextScanner* scanner = Scan(c.content, kScanTabs, onDisk);
      EXPECT_EQ(scanner->delimiter, c.delimiter) << c.content;
      EXPECT_EQ(AllLines(scanner), (std::vector<Fields>{{"a", "b"}, {"c", "d"}})) << c.content << onDisk;
    }
  }
}

TEST_F(TextScannerTest, CommaSeparatedLines) {
  struct Case {
    const char* line;
    Fields fields;
    std::uint8_t status;
  };
  const Case cases[] = {
      {"a,\"b,c\",\"d\"\"e\"\n", {"a", "b,c", "d\"e"}, 0},
      {"a,\"b\n", {"a", "b"}, kQuoteOpenAtEnd},
      {"a,\"b\"", {"a", "b"}, 0},                 // a closing quote ends the last line
      {",,\n", {"", "", ""}, 0},
      {"\"x\ty\",z\n", {"x y", "z"}, 0},          // a tab inside quotes becomes a blank
      {"ab\"c,d\"e,f\n", {"abc,de", "f"}, 0},     // a quote opens a run wherever it stands
      {"\"\"\n", {""}, 0},
      {"a\tb,c\n", {"a", "b", "c"}, 0},           // tabs outside quotes still split
  };
  for (const Case& c : cases) {
    CTextScanner* scanner = Scan(c.line, kScanCommas);
    scanner->NextLine();
    EXPECT_EQ(FieldsOf(scanner), c.fields) << c.line;
    EXPECT_EQ(scanner->status, c.status) << c.line;
  }
}

// Well-formed CSV (quotes only around whole fields) reads as Python's csv module reads it.
TEST_F(TextScannerTest, AgreesWithPythonCsvOnWellFormedFiles) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 missing";
  std::mt19937 random(77);
  const std::string pieces[] = {"a", "Zint", ",", "\"", " ", "caf\xC3\xA9", "12.50", "x y", "\"\""};
  std::string csv;
  std::vector<Fields> expected;
  for (int row = 0; row < 200; ++row) {
    Fields fields(1 + random() % 6);
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      for (int k = random() % 4; k > 0; --k) fields[i] += pieces[random() % std::size(pieces)];
      const bool quote = fields[i].find_first_of(",\"") != std::string::npos || fields[i].empty() || random() % 4 == 0;
      std::string cell = fields[i];
      if (quote) {
        std::string doubled;
        for (char ch : cell) doubled += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        cell = "\"" + doubled + "\"";
      }
      line += (i ? "," : "") + cell;
    }
    csv += line + "\n";
    expected.push_back(fields);
  }
  const std::string path = WriteOracleInput("rows.csv", csv);
  const std::string script =
      "import csv,sys\n"
      "for row in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')):\n"
      "    sys.stdout.write('\\x1f'.join(row) + '\\x1e')\n";
  std::optional<std::string> python = RunOracle({"python3", "-c", script, path});
  ASSERT_TRUE(python.has_value());
  std::vector<Fields> oracle;
  for (std::size_t start = 0, end; (end = python->find('\x1e', start)) != std::string::npos; start = end + 1) {
    Fields row;
    std::string text = python->substr(start, end - start);
    for (std::size_t from = 0, to;; from = to + 1) {
      to = std::min(text.find('\x1f', from), text.size());
      row.push_back(text.substr(from, to - from));
      if (to == text.size()) break;
    }
    oracle.push_back(row);
  }
  ASSERT_EQ(oracle, expected);  // the generator writes what Python reads
  std::string crlf;
  for (char ch : csv) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  for (bool onDisk : {false, true}) {
    EXPECT_EQ(AllLines(Scan(csv, kScanCommas, onDisk)), oracle);
    EXPECT_EQ(AllLines(Scan(crlf, kScanCommas, onDisk)), oracle);
  }
}

TEST_F(TextScannerTest, FieldRulesAndSubFields) {
  CTextScanner* scanner = Scan("x\x1Dy\tline\x0B" "break\tb\x01" "c\x1D\x1D" "z\n");
  scanner->NextLine();
  ASSERT_EQ(scanner->FieldCount(), 3);
  Str255 out;
  EXPECT_EQ(Text(scanner->GetField(1, out, false)), "x/y");
  EXPECT_EQ(scanner->CountSubFields(1), 2);
  EXPECT_EQ(Text(scanner->GetSubField(1, 1, out, false)), "x");
  EXPECT_EQ(Text(scanner->GetSubField(1, 2, out, false)), "y");
  EXPECT_EQ(Text(scanner->GetSubField(1, 3, out, false)), "");
  // A vertical tab is a line break within the field: a CR that ends it unless kept.
  EXPECT_EQ(Text(scanner->GetField(2, out, false)), "line");
  EXPECT_EQ(Text(scanner->GetField(2, out, true)), "line\rbreak");
  EXPECT_EQ(Text(scanner->GetField(3, out, false)), "b c//z");  // other control bytes: blanks
  EXPECT_EQ(scanner->CountSubFields(3), 3);
  EXPECT_EQ(Text(scanner->GetSubField(3, 2, out, false)), "");
  EXPECT_EQ(Text(scanner->GetSubField(3, 3, out, false)), "z");
  EXPECT_EQ(Text(scanner->GetField(4, out, false)), "");
  EXPECT_EQ(Text(scanner->GetField(0, out, false)), "");
  EXPECT_EQ(scanner->CountSubFields(4), 0);
}

TEST_F(TextScannerTest, PartsTakenInOrderAreThePartsSoughtByNumber) {
  const std::string longUTF8 = [] {
    std::string text;
    for (int i = 0; i < 150; ++i) text += "\xC3\xA9";
    return text;
  }();
  // Per line: cells of empty, leading, trailing and doubled parts, a line break within a
  // part, parts longer than a Str255 (UTF-8 and ANSI), ANSI among UTF-8, lines seven-bit and
  // well-formed.
  const std::vector<std::string> lines = {
      "a\x1D" "b\x1D" "c\t\t\x1D\tx\x1D\x1D\x1Dy\x1D\n",
      "one\x0Btwo\x1Dthree\x0B\x1D\x0B" "four\t" + std::string(300, 'q') + "\x1Dr\n",
      longUTF8 + "\x1D\xC3\xA9t\xC3\xA9\x1D" + std::string(300, '\xE9') + "\t\xE9\x1D\xC3\xA9\n",
      longUTF8 + "\x1D\x1DZ\xC3\xBCrich\x0B\xC3\xA9\tx\xC3\xA9\x1D\n"};
  std::string content;
  for (const std::string& line : lines) content += line;
  CTextScanner* scanner = Scan(content);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    scanner->NextLine();
    for (const bool keepCR : {false, true})
      for (std::int32_t n = 1; n <= scanner->FieldCount() + 1; ++n) {
        // Asking first whether the line is UTF-8 lets the taken parts skip their check.
        for (const bool askedFirst : {false, true}) {
          if (askedFirst) scanner->LineIsUTF8();
          std::string_view rest = scanner->SplitField(n);
          for (std::int32_t k = 1; k <= scanner->CountSubFields(n) + 1; ++k) {
            LogRecorder log;
            Str255 bySeeking, byTaking;
            const std::string expected = Text(scanner->GetSubField(n, k, bySeeking, keepCR));
            const std::size_t soughtLogs = log.lines().size();
            EXPECT_EQ(Text(scanner->TakeSubField(rest, byTaking, keepCR)), expected)
                << "line " << l << " field " << n << " part " << k << " keepCR " << keepCR;
            EXPECT_EQ(log.lines().size(), 2 * soughtLogs) << "a malformed part is logged by either";
          }
        }
      }
  }
}

TEST_F(TextScannerTest, TheUTF8Rule) {
  const std::string longUTF8 = [] {
    std::string text;
    for (int i = 0; i < 150; ++i) text += "\xC3\xA9";
    return text;
  }();
  CTextScanner* scanner = Scan("\xE9\t" + longUTF8 + "\t" + std::string(300, '\xE9') + "\n");
  scanner->NextLine();
  LogRecorder log;
  Str255 out;
  EXPECT_EQ(Text(scanner->GetField(1, out, false)), "\xC3\xA9");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "[ERROR] text not utf8: \xE9");
  // A UTF-8 field longer than 255 bytes is cut on a character boundary, not taken for ANSI.
  EXPECT_EQ(Text(scanner->GetField(2, out, false)), longUTF8.substr(0, 254));
  EXPECT_EQ(log.lines().size(), 1u);
  // ANSI text grows when converted and is cut to 255 bytes on a character boundary.
  EXPECT_EQ(Text(scanner->GetField(3, out, false)), longUTF8.substr(0, 254));
}

TEST_F(TextScannerTest, LongFields) {
  std::string ascii(1500, 'a');
  ascii[10] = '\x1D';
  CTextScanner* scanner = Scan(ascii + "\t" + std::string(600, '\xE9') + "\tshort\n");
  scanner->NextLine();
  char buffer[kLongFieldMax + 1];
  std::int32_t length = -1;
  scanner->GetLongField(1, buffer, &length);
  ASSERT_EQ(length, kLongFieldMax);
  EXPECT_EQ(buffer[10], '/');
  LogRecorder log;
  scanner->GetLongField(2, buffer, &length);
  EXPECT_EQ(length, kLongFieldMax - 2);  // 509 two-byte characters fit in 1,019 bytes
  EXPECT_EQ(buffer[length], 0);
  EXPECT_TRUE(IsValidUTF8(buffer, std::size_t(length)));
  EXPECT_EQ(log.lines().size(), 1u);
  scanner->GetLongField(3, buffer, &length);
  EXPECT_EQ(std::string(buffer, std::size_t(length)), "short");
  scanner->GetLongField(4, buffer, &length);
  EXPECT_EQ(length, 0);
}

TEST_P(TextScannerTest, MovesBothWaysAndKnowsItsEnds) {
  CTextScanner* scanner = Scan("h1\th2\r\none\r\ntwo\r\nthree\r\n", kScanTabsWithHeader, GetParam());
  scanner->Rewind();
  EXPECT_EQ(scanner->lineNumber, 0);
  EXPECT_EQ(FieldsOf(scanner), (Fields{"h1", "h2"}));  // the header, read and skipped
  EXPECT_TRUE(scanner->AtStart());
  Str255 out;
  for (const char* expected : {"one", "two", "three"}) {
    ASSERT_FALSE(scanner->AtEnd());
    scanner->NextLine();
    EXPECT_EQ(Text(scanner->GetField(1, out, false)), expected);
  }
  EXPECT_EQ(scanner->lineNumber, 3);
  EXPECT_TRUE(scanner->AtEnd());  // only CR LF left
  EXPECT_FALSE(scanner->AtStart());
  scanner->PreviousLine();
  EXPECT_EQ(Text(scanner->GetField(1, out, false)), "two");
  EXPECT_EQ(scanner->lineNumber, 2);
  scanner->PreviousLine();
  EXPECT_EQ(Text(scanner->GetField(1, out, false)), "one");
  EXPECT_TRUE(scanner->AtStart());
  scanner->NextLine();
  EXPECT_EQ(Text(scanner->GetField(1, out, false)), "two");
}
INSTANTIATE_TEST_SUITE_P(Stores, TextScannerTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "disk" : "memory"; });

// Split on demand: each line is left as read till the first look at its fields, whichever
// it is, and then gives what the split at once gave; a comma line and a cut line are split
// at once (their status depends on it). Forwards and backwards, with a header.
TEST_F(TextScannerTest, SplitOnDemandGivesWhatTheSplitAtOnceGives) {
  const std::string text = "h1\th2\r\nx\x1Dy\tline\x0B" "break\tb\x01\r\n\t\t\r\n" + std::string(60003, 'c') +
                           "\r\ncaf\xC3\xA9\t\xE9\t" + std::string(40, 'q') + "\tend\r\n";
  struct Case {
    std::int16_t mode;
    bool deferred;  // lines other than the cut one left unsplit
  };
  const Case cases[] = {{kScanTabs, true}, {kScanTabsWithHeader, true}, {kScanCommas, false}};
  // What a line shows through every accessor, the first one chosen by `first`.
  const auto show = [](CTextScanner& scanner, int first) {
    std::string shown;
    Str255 out;
    char longField[kLongFieldMax + 1];
    std::int32_t length = 0;
    switch (first % 4) {
      case 0: shown += std::to_string(scanner.FieldCount()); break;
      case 1: shown += scanner.EmptyField(1) ? "e" : "f"; break;
      case 2: shown += scanner.SplitField(2); break;
      default: shown += scanner.LineIsUTF8() ? "u" : "a"; break;
    }
    shown += "|" + std::to_string(scanner.FieldCount()) + (scanner.LineIsUTF8() ? "u" : "a");
    for (std::int32_t n = 1; n <= scanner.FieldCount() + 1; ++n) {
      shown += "|" + Text(scanner.GetField(n, out, n % 2 == 0)) + "/" + std::string(scanner.SplitField(n));
      shown += "/" + std::to_string(scanner.CountSubFields(n)) + Text(scanner.GetSubField(n, 2, out, true));
      scanner.GetLongField(n, longField, &length);
      shown += "/" + std::string(longField, std::size_t(length));
    }
    return shown;
  };
  StQuietLog quiet;
  for (const Case& c : cases) {
    for (int first = 0; first < 4; ++first) {
      std::vector<std::string> atOnce, onDemand;
      for (const bool demand : {false, true}) {
        CTextScanner* scanner = Scan(text, c.mode);
        scanner->SplitOnDemand(demand);
        scanner->Rewind();
        std::vector<std::string>& lines = demand ? onDemand : atOnce;
        for (int line = 0; !scanner->AtEnd(); ++line) {
          scanner->NextLine();
          const bool left = demand && c.deferred && scanner->status == 0;
          EXPECT_EQ(scanner->LineUnsplit(), left) << "line " << line;
          if (left) EXPECT_EQ(scanner->LineAsRead(), std::string_view(scanner->lineBuffer, std::size_t(scanner->lineLength)));
          lines.push_back(show(*scanner, first));
          EXPECT_FALSE(scanner->LineUnsplit());
          EXPECT_TRUE(scanner->LineAsRead().empty());
        }
        scanner->PreviousLine();
        scanner->PreviousLine();
        lines.push_back(show(*scanner, first));
      }
      EXPECT_EQ(onDemand, atOnce) << "mode " << c.mode << ", first look " << first;
    }
  }
}

// The split tells a line whose fields hold no control byte, and one in seven bits, which
// the readers of many fields take so without looking at the bytes again.
TEST_F(TextScannerTest, TheSplitTellsPlainAndSevenBitLines) {
  struct Case {
    std::string line;
    bool plain;
    bool utf8;
  };
  const std::string wide = "T0\t2025-01-01\t\tCR\t" + std::string(40, '\t') + "Sale\t10.00";
  const Case cases[] = {
      {wide, true, true},           {"a\tb", true, true},           {"caf\xC3\xA9\t\t", true, true},
      {"\xE9\tx", true, false},     {"a\x1D" "b\tc", false, true},  {"line\x0B" "break", false, true},
      {"a\x01\tb", false, true},    {wide + "\x1D", false, true},    {wide + "\xE9", true, false},
  };
  for (const char* end : {"\n", "\r\n", "\r"}) {
    for (const Case& c : cases) {
      for (const bool fast : {true, false}) {
        StStorageFastPaths paths(fast);
        CTextScanner* scanner = Scan(c.line + end + "next" + end);
        scanner->Rewind();
        scanner->NextLine();
        EXPECT_EQ(scanner->FieldsPlain(), fast && c.plain) << "'" << c.line << "'";
        EXPECT_EQ(scanner->LineIsUTF8(), c.utf8) << "'" << c.line << "'";
      }
    }
  }
}

// The empty fields of lines of every width about the eight-field groups and the 64 bits,
// filled and empty fields at random, plain or with a control byte, a line break or a sub-field separator within a
// field, either way: bit n - 1 says what EmptyField(n) says.
TEST_F(TextScannerTest, EmptyBitsAreTheLinesEmptyFields) {
  std::mt19937 random(11);
  for (const int count : {1, 2, 7, 8, 9, 15, 16, 17, 56, 57, 63, 64, 65, 80}) {
    for (const char* extra : {"", "\x01", "\x0B", "\x1D"}) {
      for (int round = 0; round < 20; ++round) {
        std::string line;
        for (int n = 1; n <= count; ++n) {
          if (n > 1) line += '\t';
          if (random() % 3 == 0) continue;
          line += random() % 8 == 0 ? std::string(extra) + "x" : "ab";
        }
        for (const bool fast : {true, false}) {
          StStorageFastPaths paths(fast);
          CTextScanner* scanner = Scan(line + "\n");
          scanner->Rewind();
          scanner->NextLine();
          const CTextScanner::SSplitFields fields = scanner->SplitFields();
          ASSERT_EQ(fields.count, count);
          std::uint64_t expected = 0;
          for (int n = 1; n <= std::min(count, 64); ++n) expected |= std::uint64_t(scanner->EmptyField(n)) << (n - 1);
          ASSERT_EQ(fields.EmptyBits(), expected) << "'" << line << "'";
        }
      }
    }
  }
}

TEST_F(TextScannerTest, EndsOfShortFiles) {
  struct Case {
    std::string content;
    bool atEndAtStart;
  };
  const Case cases[] = {{"", true}, {"\n", true}, {"\r\n", true}, {"\x01", true}, {"a", false}, {"ab\n", false}};
  for (const Case& c : cases) {
    CTextScanner* scanner = Scan(c.content);
    EXPECT_EQ(scanner->AtEnd(), c.atEndAtStart) << testing::PrintToString(c.content);
    scanner->NextLine();
    EXPECT_TRUE(scanner->AtEnd()) << testing::PrintToString(c.content);
  }
}

TEST_F(TextScannerTest, ALineOfSixtyThousandBytesIsCutAndHasNoFields) {
  CTextScanner* scanner = Scan(std::string(60010, 'x') + "\r\nnext\r\n");
  scanner->NextLine();
  EXPECT_EQ(scanner->status, kLineCut);
  EXPECT_EQ(scanner->FieldCount(), 0);
  Str255 out;
  EXPECT_EQ(Text(scanner->GetField(1, out, false)), "");
  scanner->NextLine();  // the rest of the cut line
  EXPECT_EQ(scanner->status, 0);
  EXPECT_EQ(FieldsOf(scanner), (Fields{std::string(10, 'x')}));
  scanner->NextLine();
  EXPECT_EQ(FieldsOf(scanner), (Fields{"next"}));
}

TEST_F(TextScannerTest, CloneOwnsItsBuffers) {
  CTextScanner* scanner = Scan("a\tb\n");
  scanner->NextLine();
  auto* copy = static_cast<CTextScanner*>(scanner->Clone());
  EXPECT_NE(copy->lineBuffer, scanner->lineBuffer);
  EXPECT_NE(copy->fieldStarts, scanner->fieldStarts);
  EXPECT_NE(copy->strings, scanner->strings);
  EXPECT_EQ(FieldsOf(copy), (Fields{"a", "b"}));
  copy->Dispose();
  EXPECT_EQ(FieldsOf(scanner), (Fields{"a", "b"}));
}

// Mutations of CSV and tab lines fed straight to SplitLine in every mode; the fields must
// stay inside the line and every accessor must stay in bounds (the sanitizers watch).
TEST_F(TextScannerTest, SplitLineMutationLoop) {
  const char* longRun = std::getenv("BV_LONG");
  const int rounds = longRun && std::strcmp(longRun, "1") == 0 ? 2000000 : 20000;
  const std::vector<std::string> seeds = {
      "a,\"b,c\",\"d\"\"e\"\r", "a,\"b", "x\x1Dy\tz\x0B\x01\n", "\"\"\"\",,\"", "caf\xC3\xA9,\xE9,\xE2\x82",
      "T0\t2025-01-01\t\tCR\t\t\t\t\t\t\t\t\t\t\t\tSale\t10.00\t", "caf\xC3\xA9\t\xE9\t\t"};
  const char alphabet[] = {'"', ',', '\t', '\r', '\n', '\x0B', '\x1D', '\0', 'a', '\xC3', '\xA9', '\xE9', ' '};
  CTextScanner* scanner = Scan("");
  CTextScanner general;
  general.Init(mFile);
  StQuietLog quiet;  // text that is not UTF-8 is logged at every read
  std::mt19937 random(2026);
  std::string line;
  Str255 out;
  char longField[kLongFieldMax + 1];
  for (int round = 0; round < rounds; ++round) {
    if (round % 64 == 0 || line.size() > std::size_t(kTextScannerLineMax)) line = seeds[random() % seeds.size()];
    switch (random() % 5) {
      case 0: if (!line.empty()) line[random() % line.size()] = alphabet[random() % sizeof alphabet]; break;
      case 1: line.insert(random() % (line.size() + 1), 1, alphabet[random() % sizeof alphabet]); break;
      case 2: if (!line.empty()) line.erase(random() % line.size(), 1 + random() % 4); break;
      case 3: line += line.substr(0, random() % (line.size() + 1)); break;  // grows fast
      default: if (random() % 50 == 0) line.assign(std::size_t(kTextScannerLineMax) - random() % 3, '"'); break;
    }
    const std::int32_t length = std::int32_t(std::min(line.size(), std::size_t(kTextScannerLineMax)));
    std::memcpy(scanner->lineBuffer, line.data(), std::size_t(length));
    scanner->lineLength = length;
    scanner->status = length == kTextScannerLineMax ? kLineCut : 0;
    scanner->mode = std::int16_t(1 + random() % 4);
    // The general split of the same bytes is the oracle of the block-wise one.
    general.lineLength = length;
    general.status = scanner->status;
    general.mode = scanner->mode;
    std::memcpy(general.lineBuffer, line.data(), std::size_t(length));
    {
      StStorageFastPaths off(false);
      general.SplitLine();
    }
    scanner->SplitLine();
    ASSERT_EQ(scanner->lineLength, general.lineLength);
    ASSERT_EQ(scanner->FieldCount(), general.FieldCount()) << "round " << round;
    ASSERT_EQ(std::memcmp(scanner->lineBuffer, general.lineBuffer, std::size_t(scanner->lineLength) + 1), 0);
    ASSERT_EQ(std::memcmp(*scanner->fieldStarts, *general.fieldStarts, std::size_t(scanner->FieldCount()) * 2), 0);
    ASSERT_LE(scanner->lineLength, length);
    ASSERT_LE(scanner->FieldCount(), scanner->lineLength + 1);
    // The fields' ends taken from the starts, and the seven-bit line found by the split, are
    // what the general reading of the bytes finds.
    ASSERT_FALSE(general.FieldsPlain());
    ASSERT_EQ(scanner->LineIsUTF8(), general.LineIsUTF8()) << "round " << round;
    const CTextScanner::SSplitFields fields = scanner->SplitFields();
    ASSERT_EQ(fields.count, general.FieldCount());
    const std::uint64_t emptyBits = fields.EmptyBits();
    for (std::int32_t n = 1; n <= std::min(fields.count, 64); ++n)
      ASSERT_EQ((emptyBits >> (n - 1)) & 1, general.EmptyField(n) ? 1u : 0u) << "field " << n << " of round " << round;
    ASSERT_EQ(emptyBits, general.SplitFields().EmptyBits()) << "round " << round;
    for (std::int32_t n = 0; n <= scanner->FieldCount() + 1; ++n) {
      const std::string_view split = scanner->SplitField(n);
      ASSERT_EQ(split, general.SplitField(n)) << "field " << n << " of round " << round;
      ASSERT_EQ(fields.Empty(n), general.EmptyField(n)) << "field " << n << " of round " << round;
      const bool controls = std::any_of(split.begin(), split.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
      ASSERT_FALSE(scanner->FieldsPlain() && controls) << "field " << n << " of round " << round;
    }
    for (std::int32_t n = 0; n <= scanner->FieldCount() + 1; ++n) {
      // A field the scanner calls empty is delivered empty in one part; any other is not.
      scanner->GetField(n, out, true);
      ASSERT_EQ(scanner->EmptyField(n), out[0] == 0) << "field " << n << " of round " << round;
      if (scanner->EmptyField(n)) ASSERT_LE(scanner->CountSubFields(n), 1);
      // Split bytes without a control byte, at most 255 of them, seven-bit or on a line in
      // UTF-8, are what GetField delivers (the import takes such a field's bytes in place).
      const std::string_view split = scanner->SplitField(n);
      const bool controls = std::any_of(split.begin(), split.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
      const bool sevenBit = std::none_of(split.begin(), split.end(), [](char c) { return c & 0x80; });
      ASSERT_EQ(split.empty(), scanner->EmptyField(n));
      if (split.size() <= 255 && !controls && (sevenBit || scanner->LineIsUTF8())) {
        scanner->GetField(n, out, false);
        ASSERT_EQ(std::string_view(reinterpret_cast<const char*>(out + 1), out[0]), split) << "round " << round;
      }
      scanner->GetField(n, out, n % 2 == 0);
      ASSERT_TRUE(IsValidUTF8(out + 1, out[0]));
      for (std::int32_t k = 0; k <= scanner->CountSubFields(n) + 1; ++k) scanner->GetSubField(n, k, out, true);
      std::int32_t got = 0;
      scanner->GetLongField(n, longField, &got);
      ASSERT_LE(got, kLongFieldMax);
    }
  }
}

}  // namespace
