// Test support for the report interpreter: small builders of parts, columns and cells, and
// a fixture that saves a report as a report file, reads it back into a CRGTerp and runs it
// over a document opened as the shell opens one (book_test's, current period 202), into
// text in memory; and books posted through the posting command to run reports over.
// Expected output lives in reports/interp/testdata/ (BV_UPDATE_GOLDEN=1
// rewrites it).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "accounting/posting_command.h"
#include "accounting/posting_test_util.h"
#include "reports/interp/report_interpreter.h"
#include "reports/report_device.h"
#include "reports/report_file.h"
#include "script/builtins/book_document_test_util.h"
#include "storage/file_test_util.h"

namespace interp_test {

inline CRGPart MakePart(std::int32_t kind, const std::string& spec = "", std::uint32_t flags = 0) {
  CRGPart part;
  part.partKind = kind;
  part.SetSpecText(spec);
  part.partFlags = flags;
  return part;
}

inline CRGPart ForEach(std::int32_t source, const std::string& name, const std::string& spec, std::uint32_t flags = 0) {
  CRGPart part = MakePart(kPartForEach, spec, flags);
  part.loopSource = source;
  part.loopName = name;
  return part;
}

inline CRGPart AccumulatorOp(char operation, const std::string& name, const std::string& operand = "") {
  CRGPart part = MakePart(kPartAccumulatorOp);
  part.SetAccumulatorOp(operation, name, operand);
  return part;
}

inline CRGColumn MakeColumn(std::int32_t type, const std::string& ident, const std::string& heading = "",
                            std::int16_t width = 90, std::int32_t format = 3) {
  CRGColumn column;
  column.columnType = type;
  column.ident = ident;
  column.heading = heading;
  column.width = width;
  column.format = format;
  column.alignment = type == 0 || type == 1 || type == 2 ? 'L' : 'D';
  return column;
}

inline CRGCell MakeCell(std::int32_t part, std::int32_t column, const std::string& text, std::uint8_t accumulate = 0) {
  CRGCell cell;
  cell.partNumber = part;
  cell.columnNumber = column;
  cell.text = text;
  cell.addToAccumulators = accumulate;
  return cell;
}

// The golden file of that name in reports/interp/testdata; with BV_UPDATE_GOLDEN set,
// actual replaces it first.
inline std::string Golden(const std::string& name, const std::string& actual) {
  const std::string path = std::string(BV_SOURCE_DIR) + "/reports/interp/testdata/" + name;
  if (std::getenv("BV_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << actual;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ReportRunTest : public book_test::BookDocumentTest {
 protected:
  // The interpreter's loops hold record objects of the document: gone before it closes.
  void TearDown() override {
    terp.reset();
    report.reset();
    BookDocumentTest::TearDown();
  }

  // Saves the report as a file, reads it into a new interpreter and runs it for the
  // periods from .. to into output (text, or the PDF's bytes for kReportPDF); false when
  // a run failed (output is then what the device kept: nothing).
  bool RunReport(const CReportDocument& document, std::int16_t from = 202, std::int16_t to = 202,
                 ReportParams params = ReportParams(), std::int32_t kind = kReportTextInMemory) {
    const std::string path = MakeScratchFolder() + "/report.crep";
    EXPECT_EQ(SaveReportFile(document, path), noErr);
    if (std::getenv("BV_UPDATE_GOLDEN")) WriteFuzzSeed(document);
    output.clear();
    report = std::make_unique<CReport>();
    report->Setup("Report", nullptr, nullptr);
    report->textResult = &output;
    report->pdfData = &output;
    EXPECT_TRUE(report->OpenReport(kind, 0));
    terp = std::make_unique<CRGTerp>();
    terp->Init(report.get());
    terp->loopRecordHook = loopHook;
    std::uint16_t flags = 0;
    if (!terp->ReadReport(path, &flags)) return false;
    params.fromPeriod = from;
    params.toPeriod = to;
    terp->ApplySettings(params, flags, true, nullptr, callerNames);
    terp->traceLines = &trace;
    bool ok = true;
    for (std::int16_t p = from; ok && p != 0 && p <= to; p = periods->AddPeriods(p, 1)) ok = terp->Run(p, p == to);
    report->CloseReport(ok);
    return ok;
  }

  // The report as a seed of the run's fuzz target, named after the test.
  static void WriteFuzzSeed(const CReportDocument& document) {
    static int serial = 0;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string path = std::string(BV_SOURCE_DIR) + "/reports/interp/fuzz/report_run_fuzz/" + name + "_" +
                             std::to_string(++serial) + ".crep";
    std::ofstream(path, std::ios::binary) << WriteReportBytes(document, kCustomReportType);
  }

  CNameTable* callerNames = nullptr;  // the caller's parameters, when a test gives some
  std::string output;
  std::vector<std::string> trace;
  std::unique_ptr<CReport> report;
  std::unique_ptr<CRGTerp> terp;
  LoopRecordHook loopHook = nullptr;  // given to the interpreter of each run
};

// Books posted through the posting command: accounts of every side, invoices, a receipt
// and a journal in periods 201 and 202.
class PostedBooksTest : public ReportRunTest {
 protected:
  void SetUp() override {
    ReportRunTest::SetUp();
    posting_books::AddSmallChart();
    PostBook();
  }

  // The transactions of the books: type, period and lines.
  static std::vector<posting_books::STransaction> Book() {
    using posting_books::SLine;
    const auto entry = [](const char* type, std::int16_t period, std::vector<SLine> lines) {
      posting_books::STransaction spec;
      spec.type = type;
      spec.period = period;
      spec.lines = std::move(lines);
      return spec;
    };
    return {entry("DI", 201, {{"1100", 500, 0}, {"4000", 0, 500}}), entry("CI", 201, {{"5000", 200, 0}, {"2000", 0, 200}}),
            entry("CR", 201, {{"1000", 300, 0}, {"1100", 0, 300}}), entry("DI", 202, {{"1100", 250, 0}, {"4000", 0, 250}}),
            entry("JN", 202, {{"5000", 50, 0}, {"1000", 0, 50}})};
  }

  // Writes the transactions and posts them all.
  static void PostBook(const std::vector<posting_books::STransaction>& book = Book()) {
    for (const posting_books::STransaction& spec : book) ASSERT_NE(posting_books::AddTransaction(spec), 0);
    Owned<CSelection> all = posting_books::AllTransactions();
    ASSERT_TRUE(PostSelectedTransactions(*all, kPostSilently, -1));
  }

  // The figures of the report's lines by code: every field after the code as a number
  // (an empty field 0).
  static std::map<std::string, std::vector<double>> FiguresByCode(const std::string& text) {
    std::map<std::string, std::vector<double>> figures;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      std::vector<std::string> fields(1);
      for (char c : line.substr(0, line.find('\r'))) {
        if (c == '\t')
          fields.emplace_back();
        else
          fields.back() += c;
      }
      if (fields.empty() || fields[0].size() != 4 || !std::isdigit(static_cast<unsigned char>(fields[0][0]))) continue;
      std::vector<double>& numbers = figures[fields[0]];
      for (std::size_t i = 1; i < fields.size(); ++i) {
        // "1,250.00" and "(250.00)" as the report shows them.
        std::string digits;
        for (char c : fields[i])
          if (c != ',' && c != '(' && c != ')') digits += c;
        const double x = digits.empty() ? 0.0 : std::stod(digits);
        numbers.push_back(fields[i].find('(') != std::string::npos ? -x : x);
      }
    }
    return figures;
  }
};

}  // namespace interp_test
