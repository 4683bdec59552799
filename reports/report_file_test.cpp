#include "reports/report_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "foundation/blob_list.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "foundation/resource.h"
#include "reports/report_test_fixture.h"

namespace {

// Big-endian container bytes built by hand, for fixtures the writer would never make.
struct Blob {
  std::string bytes;
  std::uint32_t count = 0;
  explicit Blob(const char* type = "CREP", std::uint32_t word = 0) {
    bytes = "MooM";
    bytes.append(type, 4);
    Long(word);
    Long(0);
  }
  void Long(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes += char((v >> shift) & 0xFF);
  }
  Blob& Add(const char* type, std::int16_t id, const std::string& data) {
    Long(std::uint32_t(data.size()));
    bytes.append(type, 4);
    bytes += char((id >> 8) & 0xFF);
    bytes += char(id & 0xFF);
    bytes += std::string(2, '\0');
    bytes += data;
    ++count;
    return *this;
  }
  std::string Done(std::int64_t forcedCount = -1) const {
    std::string out = bytes;
    const std::uint32_t n = forcedCount < 0 ? count : std::uint32_t(forcedCount);
    for (int i = 0; i < 4; ++i) out[std::size_t(12 + i)] = char((n >> (24 - 8 * i)) & 0xFF);
    return out;
  }
};

std::string Header(std::int16_t parts, std::int16_t columns, std::int16_t cells, bool withFlags, std::uint16_t flags = 0) {
  std::string h = {0, 0, char(parts >> 8), char(parts), char(columns >> 8), char(columns), char(cells >> 8), char(cells)};
  if (withFlags) h += {char(flags >> 8), char(flags)};
  return h;
}

// A 'PART' record of kind with its Spec bytes, then the fixed fields up to ChartType.
std::string PartRecord(int kind, const std::string& specRecord, const std::string& after = "") {
  std::string r = {0, char(kind)};
  r += specRecord;
  r += std::string(10, '\0');        // flags bits 0-9
  r += {0, 0, 0, 10, 0, 0, 'L'};      // font number, size, style, alignment
  r += {0, 0x11, 0x22, 0x33, 0, 0, 0, 0};  // line colour, second colour
  r += std::string(6, '\0');
  r += {2, 0, 0, 0};                  // numeric only clear, bit 10, bits 11-13, ChartType
  return r + after;
}

TEST(ReportFile, RoundTripKeepsEveryResource) {
  const CReportDocument report = SampleReport();
  const std::string bytes = WriteReportBytes(report, kCustomReportType);
  CReportDocument read;
  ASSERT_EQ(ReadReportBytes(bytes, kCustomReportType, read), noErr);
  EXPECT_EQ(read.parts, report.parts);
  EXPECT_EQ(read.columns, report.columns);
  EXPECT_EQ(read.cells, report.cells);
  EXPECT_EQ(read.params, report.params);
  EXPECT_EQ(read.customControls, report.customControls);
  EXPECT_EQ(read, report);
  EXPECT_EQ(WriteReportBytes(read, kCustomReportType), bytes);

  // A report is stored with its template: a whole report file inside the resource list.
  CReportDocument outer = SampleReport();
  outer.templateFile = bytes;
  CReportDocument back;
  ASSERT_EQ(ReadReportBytes(WriteReportBytes(outer, kNonMenuReportType), kNonMenuReportType, back), noErr);
  ASSERT_TRUE(back.templateFile);
  CReportDocument inner;
  ASSERT_EQ(ReadReportBytes(*back.templateFile, kCustomReportType, inner), noErr);
  EXPECT_EQ(inner, report);
}

TEST(ReportFile, SaveAndLoadFollowTheExtension) {
  char folder[] = "/tmp/bv_report_file_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/Balances.srep";
  const CReportDocument report = SampleReport();
  ASSERT_EQ(SaveReportFile(report, path), noErr);
  CReportDocument read;
  ASSERT_EQ(LoadReportFile(path, read), noErr);
  EXPECT_EQ(read, report);
  // The same bytes under a ".crep" name are another type of file.
  const std::string renamed = std::string(folder) + "/Balances.crep";
  ASSERT_EQ(std::rename(path.c_str(), renamed.c_str()), 0);
  EXPECT_EQ(LoadReportFile(renamed, read), kReportWrongType);
  EXPECT_EQ(LoadReportFile(std::string(folder) + "/missing.crep", read), fnfErr);
  std::remove(renamed.c_str());
  rmdir(folder);
}

TEST(ReportFile, StoredFormsOfPartsFromFixedBytes) {
  CReportDocument report;
  // A range is one string: 1000, the byte 1, 1999.
  std::string range = "\x09" "1000\x01" "1999";
  // An older Line record ends after ChartType: width 0.5; a stored width of 0 reads the same
  // with colour 0.
  std::string zeroLine = PartRecord(kPartLine, std::string(1, '\0'), std::string(2, '\0'));
  const std::string blob = Blob()
                               .Add("RHED", 0, Header(3, 0, 0, false))
                               .Add("PART", 1, PartRecord(kPartAccountRange, range))
                               .Add("PART", 2, PartRecord(kPartLine, std::string(1, '\0')))
                               .Add("PART", 3, zeroLine)
                               .Done();
  ASSERT_EQ(ReadReportBytes(blob, kCustomReportType, report), noErr);
  EXPECT_EQ(report.reportFlags, 0);  // an 8-byte header has no flags
  ASSERT_EQ(report.parts.size(), 3u);
  EXPECT_EQ(report.parts[0].RangeFirst(), "1000");
  EXPECT_EQ(report.parts[0].RangeLast(), "1999");
  EXPECT_EQ(report.parts[1].lineWidth, 0.5f);
  EXPECT_EQ(report.parts[2].lineWidth, 0.5f);
  EXPECT_EQ(report.parts[2].lineColour, 0u);
  EXPECT_EQ(report.parts[1].lineColour, 0u);  // a missing width reads as 0 too

  // The writer's range record is the same nine bytes.
  const std::string written = WriteReportBytes(report, kCustomReportType);
  EXPECT_NE(written.find(range), std::string::npos);
}

TEST(ReportFile, AccumulatorOperandsSurviveBeyondTheOperationsBytes) {
  CReportDocument report;
  CRGPart op;
  op.partKind = kPartAccumulatorOp;
  const std::string name(30, 'N');
  const std::string expression(40, 'e');  // 72 bytes with the lengths: past '=' (61)
  op.SetAccumulatorOp('=', name, expression);
  report.parts.push_back(op);
  const std::string bytes = WriteReportBytes(report, kCustomReportType);
  CReportDocument read;
  ASSERT_EQ(ReadReportBytes(bytes, kCustomReportType, read), noErr);
  EXPECT_EQ(read.parts[0].AccumulatorName(), name);
  EXPECT_EQ(read.parts[0].AccumulatorOperand(), expression);

  // An older record holds only the 61 bytes after '=': the operand is cut, never overrun.
  std::string old = "=";
  old += std::string(reinterpret_cast<const char*>(op.spec.data() + 1), 61);
  const std::string blob =
      Blob().Add("RHED", 0, Header(1, 0, 0, true)).Add("PART", 1, PartRecord(kPartAccumulatorOp, old)).Done();
  ASSERT_EQ(ReadReportBytes(blob, kCustomReportType, read), noErr);
  EXPECT_EQ(read.parts[0].AccumulatorName(), name);
  EXPECT_EQ(read.parts[0].spec[62], 0);
}

TEST(ReportFile, AccumulateTagOfOldFiles) {
  struct Case {
    std::string text;
    std::string expected;
    std::uint8_t flag;
  };
  for (const Case& c : {Case{"//!#note", "//  note", 1}, Case{"a@//!#b", "a@//  b", 1}, Case{"x //!#", "x //!#", 0}}) {
    CReportDocument report;
    CRGPart heading;
    report.parts.push_back(heading);
    CRGCell cell;
    cell.partNumber = 1;
    cell.columnNumber = 1;
    cell.text = c.text;
    report.cells.push_back(cell);
    CRGColumn column;
    column.columnType = 18;
    StringToPStr(c.text, column.formula.data());
    report.columns.push_back(column);
    CReportDocument read;
    ASSERT_EQ(ReadReportBytes(WriteReportBytes(report, kCustomReportType), kCustomReportType, read), noErr);
    EXPECT_EQ(read.cells[0].text, c.expected);
    EXPECT_EQ(read.cells[0].addToAccumulators, c.flag);
    EXPECT_EQ(read.columns[0].FormulaFirst(), c.expected);
    EXPECT_EQ(read.columns[0].accumMode, c.flag);
  }
}

TEST(ReportFile, DamagedFilesAreRefusedWithTheirError) {
  const std::string good = Blob().Add("RHED", 0, Header(0, 0, 0, true)).Done();
  std::string typeZero = Blob().Add("RHED", 0, Header(0, 0, 0, true)).Done();
  typeZero.replace(16 + 4, 4, std::string(4, '\0'));
  std::string oldMagic = good;
  oldMagic.replace(0, 4, "InnI");
  struct Case {
    const char* what;
    std::string bytes;
    OSErr expected;
  };
  const Case cases[] = {
      {"good", good, noErr},
      {"old magic", oldMagic, noErr},
      {"16 bytes", good.substr(0, 16), kReportWrongType},
      {"chain type", Blob("RCHN").Add("RHED", 0, Header(0, 0, 0, true)).Done(), kReportWrongType},
      {"not a list", std::string(40, 'x'), kReportNoResourceList},
      {"newer container", Blob("CREP", 1).Add("RHED", 0, Header(0, 0, 0, true)).Done(), kReportWrongVersion},
      {"count 10001", Blob().Add("RHED", 0, Header(0, 0, 0, true)).Done(10001), 998},
      {"type 0", typeZero, 997},
      {"runs past the end", good.substr(0, good.size() - 1), 997},
      {"no header", Blob().Add("VERS", 0, std::string("\0\4", 2)).Done(), kReportNoHeader},
      {"version 6", Blob().Add("RHED", 0, Header(0, 0, 0, true)).Add("VERS", 0, std::string("\0\6", 2)).Done(),
       kReportWrongVersion},
  };
  for (const Case& c : cases) {
    CReportDocument report;
    report.parts.resize(2);
    EXPECT_EQ(ReadReportBytes(c.bytes, kCustomReportType, report), c.expected) << c.what;
    EXPECT_TRUE(report.parts.empty()) << c.what;
  }
}

TEST(ReportFile, CountsAndLengthsBeyondTheDataReadSafely) {
  // The header counts 5 parts and 3 cells of which the file holds fewer; two cells share a
  // crossing; a control's script claims more bytes than there are; a newer part record.
  std::string cell = {0, 0, 1, 0, 1, 0};
  std::string control = {0, 9, 1, 'L', 0, 0, 0x7F, 0, 0, 0, 's'};
  const std::string blob = Blob()
                               .Add("RHED", 0, Header(5, 0, 3, true, 0x10))
                               .Add("PART", 1, PartRecord(kPartHeading, "\x02Hi"))
                               .Add("PART", 2, std::string("\x01\x05", 2))
                               .Add("CELL", 1, cell)
                               .Add("CELL", 2, cell)
                               .Add("CCt#", 0, std::string("\0\x02", 2))
                               .Add("CCtD", 1, control)
                               .Add("SSUM", 0, std::string("\0\0\0\x63", 4))
                               .Done();
  CReportDocument report;
  ASSERT_EQ(ReadReportBytes(blob, kCustomReportType, report), noErr);
  ASSERT_EQ(report.parts.size(), 2u);
  EXPECT_EQ(report.parts[0].SpecText(), "Hi");
  EXPECT_EQ(report.parts[1], CRGPart());  // version 1: defaults
  EXPECT_EQ(report.cells.size(), 1u);
  ASSERT_EQ(report.customControls.size(), 1u);
  EXPECT_EQ(report.customControls[0].label, "L");
  EXPECT_TRUE(report.customControls[0].script.empty());
  EXPECT_EQ(report.reportSubSummary.levelCount, kMaxSubSummaryLevels);
}

TEST(ReportFile, OldMacRomanStringsAreConverted) {
  std::string macRoman = "\x04" "Caf\x8E";  // "Café" in Mac Roman
  const std::string blob =
      Blob().Add("RHED", 0, Header(1, 0, 0, true)).Add("PART", 1, PartRecord(kPartHeading, macRoman)).Done();
  CReportDocument report;
  ASSERT_EQ(ReadReportBytes(blob, kCustomReportType, report), noErr);
  EXPECT_EQ(report.parts[0].SpecText(), "Caf\xC3\xA9");
}

}  // namespace

// The run parameters ('PARM'): the three-way choice of bits 7 and 10 as one byte, the
// default colour for a resource whose colour is all zero or cut off, and the fields of
// older layout kinds consumed so that the fields after them read from their places.
TEST(ReportFile, RunParametersRoundTripWithTheirDefaults) {
  const auto bytesOf = [](const ReportParams& params) {
    StBlobList list;
    WriteReportParams(list.list, params, 129);
    const CResource* r = list.list.FindResource(MakeFourCharCode("PARM"), 129);
    return std::string(*r->data, GetHandleSize(r->data));
  };
  const auto read = [](const std::string& bytes) {
    StBlobList list;
    AddResourceBytes(&list.list, bytes.data(), std::int32_t(bytes.size()), MakeFourCharCode("PARM"), 129);
    return ReadReportParams(list.list, 129);
  };
  ReportParams params;
  params.destination = 11;
  params.flags = 0x0400 | 0x0200 | 0x1000 | 0x4000 | 0x0003;
  params.breakdownKind = 3;
  params.shadingInterval = 2;
  params.shadingWords = {0x1111, 0x2222, 0x3333};
  std::string bytes = bytesOf(params);
  ASSERT_EQ(bytes.size(), 26u);
  EXPECT_EQ(bytes[9], 2) << "bit 10";
  EXPECT_EQ(read(bytes), params);
  params.flags = (params.flags & ~0x0400u) | 0x0080;
  bytes = bytesOf(params);
  EXPECT_EQ(bytes[9], 1) << "bit 7";
  EXPECT_EQ(read(bytes).flags, params.flags);

  // All-zero colour, and a resource cut after the option bytes: the default colour.
  params.shadingWords = {0, 0, 0};
  EXPECT_EQ(read(bytesOf(params)).shadingWords, (std::array<std::uint16_t, 3>{0xFFFF, 0xEEEE, 0x8000}));
  const ReportParams cut = read(bytesOf(params).substr(0, 14));
  EXPECT_EQ(cut.shadingWords, (std::array<std::uint16_t, 3>{0xFFFF, 0xEEEE, 0x8000}));
  EXPECT_EQ(cut.flags & 0x1A00u, 0u) << "bits 9, 11 and 12 read as zero";
  EXPECT_EQ(cut.shadingInterval, 0);

  // Older kinds: their own fields sit where kind 0 has bit 9; the rest follows them.
  const std::string head = std::string(1, '\0') + std::string(13, '\0');  // destination .. option byte C
  const std::string tail = std::string("\1\0\5\x12\x34\x56\x78\x9A\xBC\0\1", 11);
  struct Case {
    char kind;
    std::string own;
  } cases[] = {{1, std::string(2, '\7')}, {2, ""}, {3, std::string(5, '\7')}, {4, std::string("\7\7\3abc")},
               {5, std::string("\2ab\1c")}};
  for (const Case& c : cases) {
    std::string old = head + c.own + tail;
    old[0] = c.kind;
    const ReportParams p = read(old);
    EXPECT_EQ(p.flags & 0x1A00u, 0x1800u) << int(c.kind) << ": bits 11 and 12";
    EXPECT_EQ(p.shadingInterval, 5) << int(c.kind);
    EXPECT_EQ(p.shadingWords, (std::array<std::uint16_t, 3>{0x1234, 0x5678, 0x9ABC})) << int(c.kind);
  }
}

// The page set-up a report keeps: printer, paper, orientation, margins and scale go into
// the 129 resources and come back through the file; a report without them has the device's
// defaults, and a stored scale outside 25-400 reads as 100.
TEST(ReportFile, PageSetupRoundTripsThroughTheFile) {
  CReportDocument report = SampleReport();
  EXPECT_EQ(ReportPageSetupOf(CReportDocument()), ReportPageSetup());
  ReportPageSetup setup;
  setup.record = PrintRecord{"Front_Desk", "media=na_letter_8.5x11in", true};
  setup.margins = {36, 40, -2, 300};
  setup.scale = 80;
  SetReportPageSetup(report, setup);
  CReportDocument read;
  ASSERT_EQ(ReadReportBytes(WriteReportBytes(report, kCustomReportType), kCustomReportType, read), noErr);
  EXPECT_EQ(ReportPageSetupOf(read), setup);

  setup.scale = 1000;
  SetReportPageSetup(report, setup);
  EXPECT_EQ(ReportPageSetupOf(report).scale, 100);
}
