// The form printer over the transactions of a book document: field values per record in
// order, copies, sections and their page counters, item visibility, label sheets, collected
// errors - read back from the XML spool document, and from a PDF with pdftotext and pdfinfo.
#include "forms/form_printer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "forms/child_rows_form_printer.h"
#include "forms/field_item.h"
#include "forms/invc_form_printer.h"
#include "forms/form_print_test_util.h"
#include "forms/list_item.h"
#include "forms/remt_form_printer.h"
#include "forms/start_label.h"
#include "forms/stmt_form_printer.h"
#include "output/canvas_test_scene.h"
#include "output/pdf_device.h"
#include "output/pdf_test_util.h"
#include "platform/testing/run_tool.h"
#include "script/builtins/book_document_test_util.h"
#include "selection/search_expression.h"
#include "storage/temp_folder.h"

namespace {

constexpr Rect kA4{0, 0, 595, 842};
using form_test::Field;
using form_test::Layout;

class FormPrinterTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    BookDocumentTest::SetUp();
    book_test::AddTransaction("INV1", 202, {{"1000", 10}});
    book_test::AddTransaction("INV2", 202, {{"1000", 20}});
    transactions.reset(NewSelection(kTransactionTable));
    transactions->SelectAll();
  }
  void TearDown() override {
    transactions.reset();
    BookDocumentTest::TearDown();
  }

  // Prints the layout over the selection through the device (given its output file);
  // the printer's collected errors.
  static std::vector<std::string> Print(FormLayout& layout, CSelection* selection, CXPrinter& device,
                                        std::int32_t kind) {
    Owned<CFormPrinter> printer(MakeFormPrinter(layout.fileType));
    printer->Init();
    device.AttachFormPrinter(printer.get());
    printer->device = &device;
    EXPECT_TRUE(printer->PrintForm(layout, "", selection, "Test", nullptr, kind, false));
    return printer->errors;
  }

  // Prints the layout into a spool document; the text of each page, in order.
  std::vector<std::string> SpoolPages(FormLayout& layout, CSelection* selection,
                                      std::vector<std::string>* errors = nullptr) {
    CXMLSpooler device;
    device.callerGeometry = true;
    device.paper = device.printable = kA4;
    device.outputFile = PrivateTempFolder() + "form-" + RandomNameSuffix() + ".xml";
    const std::vector<std::string> printErrors = Print(layout, selection, device, kFormOutputSpool);
    if (errors) *errors = printErrors;
    std::vector<std::string> pages = form_test::TakeSpoolPages(device.outputFile);
    EXPECT_EQ(std::int32_t(pages.size()), device.pagesOutput);
    spooledScale = device.printScale;
    return pages;
  }

  std::int16_t spooledScale = 0;  // the print scale of the last SpoolPages

  void SelectFirstOnly() {
    ASSERT_TRUE(RunSearchExpression("OurRef = \"INV1\"", transactions.get(), false, true, nullptr, false));
    ASSERT_EQ(transactions->Count(), 1);
  }

  Owned<CSelection> transactions;
};

// Fields are evaluated for each record: a named one, an unnamed one that uses a named field
// defined after it, and one evaluated at every use; texts embed the page constants.
TEST_F(FormPrinterTest, EachRecordPrintsItsOwnFieldValuesInOrder) {
  FormLayout layout = Layout("INVC");
  layout.sections[0].push_back(Field("", "Later + \"!\"", 40));
  layout.sections[0].push_back(Field("Later", "OurRef", 70));
  layout.sections[0].push_back(Field("", "Transaction.OurRef + \" again\"", 100));
  static_cast<CFieldItem*>(layout.sections[0].back().get())->alwaysCalculate = 1;
  layout.sections[0].push_back(form_test::Text("Page <<Page>> copy <<Copy>>"));
  const std::vector<std::string> pages = SpoolPages(layout, transactions.get());
  ASSERT_EQ(pages.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const std::string ref = "INV" + std::to_string(i + 1);
    EXPECT_NE(pages[i].find(ref + "!"), std::string::npos) << pages[i];
    EXPECT_NE(pages[i].find(ref + " again"), std::string::npos) << pages[i];
    EXPECT_NE(pages[i].find("Page 1 copy 1"), std::string::npos) << pages[i];
  }
  // The Always Calculate field got its name back.
  EXPECT_EQ(static_cast<CFieldItem*>(layout.sections[0][2].get())->name, "");

  // The same through the PDF device.
  CXPDFer device;
  device.outputFile = PrivateTempFolder() + "form-" + RandomNameSuffix() + ".pdf";
  Print(layout, transactions.get(), device, kFormOutputPDF);
  EXPECT_EQ(PdfPages(device.outputFile), 2);
  const std::string text = RunOracle({"pdftotext", device.outputFile, "-"}).value_or("");
  EXPECT_NE(text.find("INV1!"), std::string::npos) << text;
  EXPECT_LT(text.find("INV1!"), text.find("INV2!")) << text;
  std::remove(device.outputFile.c_str());
}

// The output name of each record: the layout's name template expanded for the record and
// made safe for a file name; without a template the invoice printer names each transaction
// by its type (these are receipts).
TEST_F(FormPrinterTest, TitlesNameEachRecordsOutput) {
  for (const char* nameTemplate : {"Invoice <<OurRef>>/<<Page>>", ""}) {
    FormLayout layout = Layout("INVC");
    layout.attachmentName = nameTemplate;
    layout.sections[0].push_back(form_test::Text("x"));
    form_test::TitleRecorder device;
    device.outputFile = PrivateTempFolder() + "form-" + RandomNameSuffix() + ".xml";
    Print(layout, transactions.get(), device, kFormOutputSpool);
    std::remove(device.outputFile.c_str());
    const std::vector<std::string> expected = *nameTemplate
                                                  ? std::vector<std::string>{"Invoice INV1-1", "Invoice INV2-1"}
                                                  : std::vector<std::string>{"Receipt INV1", "Receipt INV2"};
    EXPECT_EQ(device.titles, expected);
  }
}

TEST_F(FormPrinterTest, CopiesOfEachRecord) {
  struct Case {
    const char* copies;
    std::vector<std::string> pages;  // what each page shows
  } cases[] = {
      {"", {"INV1 copy 1", "INV2 copy 1"}},
      {"2", {"INV1 copy 1", "INV1 copy 2", "INV2 copy 1", "INV2 copy 2"}},
      {"0", {}},
      {"-3", {}},
      {"Period - 200", {"INV1 copy 1", "INV1 copy 2", "INV2 copy 1", "INV2 copy 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copies);
    FormLayout layout = Layout("INVC");
    layout.copiesFunction = c.copies;
    layout.sections[0].push_back(form_test::Text("<<OurRef>> copy <<Copy>>"));
    const std::vector<std::string> pages = SpoolPages(layout, transactions.get());
    ASSERT_EQ(pages.size(), c.pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_NE(pages[i].find(c.pages[i]), std::string::npos) << pages[i];
  }
}

// Sections print in order, each as often as its copies function says; the page number runs
// through the record's copy, the section page number through the section's printings.
TEST_F(FormPrinterTest, SectionsAndTheirPageCounters) {
  struct Case {
    const char* first;
    const char* second;
    std::vector<std::string> pages;
  } cases[] = {
      {"", "2", {"S1 1 p1", "S2 1 p2", "S2 2 p3"}},
      {"0", "", {"S2 1 p1"}},
      {"-1", "0", {"S1 1 p1"}},
      {"0", "0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "/" + c.second);
    FormLayout layout = Layout("INVC");
    layout.sections.resize(2);
    layout.sectionCopies[0] = c.first;
    layout.sectionCopies[1] = c.second;
    layout.sections[0].push_back(form_test::Text("S1 <<sectionPageNum>> p<<Page>>"));
    layout.sections[1].push_back(form_test::Text("S2 <<sectionPageNum>> p<<Page>>"));
    SelectFirstOnly();
    const std::vector<std::string> pages = SpoolPages(layout, transactions.get());
    ASSERT_EQ(pages.size(), c.pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_NE(pages[i].find(c.pages[i]), std::string::npos) << pages[i];
  }
}

TEST_F(FormPrinterTest, ItemsPrintOnThePagesTheirFlagsAndConditionsAllow) {
  FormLayout layout = Layout("INVC");
  layout.sectionCopies[0] = "3";
  auto add = [&layout](const std::string& text, std::int16_t top) -> CFormItem& {
    layout.sections[0].push_back(form_test::Text(text, top));
    return *layout.sections[0].back();
  };
  add("always", 10);
  add("first only", 40).firstPageOnly = 1;
  add("not first", 70).notOnFirstPage = 1;
  add("never", 100).invisible = 1;
  add("second", 130).visibility = "sectionPageNum = 2";
  add("bad condition", 160).visibility = "NoSuchName + 1";
  SelectFirstOnly();
  std::vector<std::string> errors;
  const std::vector<std::string> pages = SpoolPages(layout, transactions.get(), &errors);
  ASSERT_EQ(pages.size(), 3u);
  const char* expected[3][2] = {{"first only", "not first"}, {"not first", "first only"}, {"not first", "first only"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(pages[i].find("always"), std::string::npos);
    EXPECT_NE(pages[i].find(expected[i][0]), std::string::npos) << i;
    EXPECT_EQ(pages[i].find(expected[i][1]), std::string::npos) << i;
    EXPECT_EQ(pages[i].find("never"), std::string::npos) << i;
    EXPECT_EQ(pages[i].find("second") != std::string::npos, i == 1) << i;
    // A condition that fails to evaluate prints the item and reports it.
    EXPECT_NE(pages[i].find("bad condition"), std::string::npos) << i;
  }
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front().rfind("Object 6, ", 0), 0u) << errors.front();
  EXPECT_NE(errors.front().find(" - Expression is: NoSuchName + 1"), std::string::npos) << errors.front();
}

// A context-free form prints one sheet of labels; a field that cannot be evaluated prints
// empty, its message collected for each record.
TEST_F(FormPrinterTest, ContextFreeLabelsAndCollectedErrors) {
  FormLayout labels = Layout("REPT", 185, 100);
  labels.sections[0].push_back(form_test::Text("Label"));
  const std::vector<std::string> pages = SpoolPages(labels, nullptr);
  ASSERT_EQ(pages.size(), 1u);
  std::size_t count = 0;
  for (std::size_t at = pages[0].find(">Label<"); at != std::string::npos; at = pages[0].find(">Label<", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 3u * 8u);

  FormLayout bad = Layout("INVC");
  bad.sections[0].push_back(Field("", "1 +"));
  std::vector<std::string> errors;
  EXPECT_EQ(SpoolPages(bad, transactions.get(), &errors).size(), 2u);
  ASSERT_EQ(errors.size(), 2u);
  for (const std::string& error : errors) {
    EXPECT_EQ(error.rfind("Object 1, ", 0), 0u) << error;
    EXPECT_NE(error.find(" - Expression is: 1 +"), std::string::npos) << error;
  }
}

// A label layout that asks for its start label: label 7 chosen on a sheet of 3 x 8 leaves
// the first six positions empty; Cancel prints nothing; a spool job is never asked.
TEST_F(FormPrinterTest, StartLabelSevenLeavesSixBlanks) {
  static StartLabelRecord asked;
  static std::int32_t answer = 7;
  static int questions = 0;
  questions = 0;
  answer = 7;
  SetStartLabelAsker([](StartLabelRecord& record) {
    ++questions;
    asked = record;
    record.chosen = answer;
    return answer > 0;
  });
  FormLayout labels = Layout("REPT", 185, 100);
  labels.askStartLabel = 1;
  labels.sections[0].push_back(form_test::Text("Label"));
  const auto preview = [&](bool expected) {
    CXPreviewer device;
    device.callerGeometry = true;
    device.paper = device.printable = kA4;
    Owned<CFormPrinter> printer(MakeFormPrinter(labels.fileType));
    printer->Init();
    device.AttachFormPrinter(printer.get());
    printer->device = &device;
    EXPECT_EQ(printer->PrintForm(labels, "", nullptr, "Labels", nullptr, kFormOutputPreview, false), expected);
    Owned<CSpoolFile> spool = device.TakeSpoolFile();
    return spool ? spool->ReadPage(1) : std::string();
  };
  const std::string page = preview(true);
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(LabelsAcross(asked) * LabelsDown(asked), 24);
  std::size_t count = 0;
  for (std::size_t at = page.find(">Label<"); at != std::string::npos; at = page.find(">Label<", at + 1)) ++count;
  EXPECT_EQ(count, 24u - 6u) << page;
  // Label 7 is the first of the third row; numbered down the columns it is in the first.
  EXPECT_EQ(LabelRect(asked, 7), (Rect{20, 21 + 200, 20 + 185, 21 + 300}));
  EXPECT_EQ(LabelAt(asked, {30, 230}), 7);
  asked.downFirst = true;
  EXPECT_EQ(LabelRect(asked, 7), (Rect{20, 21 + 600, 20 + 185, 21 + 700}));
  EXPECT_EQ(LabelAt(asked, {10, 10}), 0);

  answer = 0;
  EXPECT_EQ(preview(false), "") << "cancelled: no page";
  EXPECT_EQ(SpoolPages(labels, nullptr).size(), 1u);
  EXPECT_EQ(questions, 2) << "the spool job is not asked";
  SetStartLabelAsker(nullptr);
}

// An auto-scaled form larger than the page prints at the scale that fits it, never below
// 25 percent; one that fits keeps its size.
TEST_F(FormPrinterTest, AutoScaleFitsLargeFormsToThePage) {
  struct Case {
    std::int16_t width, height, scale;
  } cases[] = {{500, 700, 100}, {700, 900, 74}, {5000, 5000, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    FormLayout layout = Layout("REPT", c.width, c.height);
    layout.autoScale = 1;
    layout.sections[0].push_back(form_test::Text("Big"));
    EXPECT_EQ(SpoolPages(layout, nullptr).size(), 1u);
    EXPECT_EQ(spooledScale, c.scale);
  }
}

// A list of the invoice layout: one column of descriptions (wrapping) and one of
// amounts, under a heading row.
Owned<CFormItem> DetailList(std::int16_t top, std::int16_t bottom) {
  Owned<CFormItem> item(new CListItem);
  auto& list = static_cast<CListItem&>(*item);
  list.rect = Rect{20, top, 420, bottom};
  list.listName = "Lines";
  list.headingHeight = 16;
  list.styleFlags = kListFrame | kListColumnLines;
  list.size = 10;
  list.columns.resize(2);
  list.columns[0].heading = "Description";
  list.columns[0].name = "Desc";
  list.columns[0].expression = "Detail.Description";
  list.columns[0].width = 240;
  list.columns[0].flags = 0x1;
  list.columns[1].heading = "Amount";
  list.columns[1].name = "Amount";
  list.columns[1].expression = "Detail.Gross";
  list.columns[1].width = 100;
  list.columns[1].alignment = kAlignRight;
  return item;
}

// Adds a transaction whose detail lines have a sort number, a description and a gross
// amount; a line flagged as a system line (0x8000) comes last.
void AddInvoice(const char* ourRef, const std::vector<std::tuple<std::int16_t, std::string, double>>& lines,
                bool systemLine) {
  OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
  transaction->Clear();
  book_test::SetText(*transaction, TransactionFields::OurRef, ourRef);
  const std::int16_t period = 202;
  transaction->SetField(TransactionFields::Period, &period);
  ASSERT_EQ(transaction->Write(), noErr);
  const auto parent = std::int32_t(transaction->Selection()->CurrentSequenceNumber());
  auto add = [&](std::int16_t sort, const std::string& description, double gross, std::uint16_t flags) {
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    line->Clear();
    line->SetField(DetailFields::ParentSeq, &parent);
    line->SetField(DetailFields::Sort, &sort);
    line->SetField(DetailFields::Flags, &flags);
    book_test::StashText(*line, DetailFields::Description, description);
    book_test::SetMoney(*line, DetailFields::Gross, gross);
    ASSERT_EQ(line->Write(), noErr);
  };
  for (const auto& [sort, description, gross] : lines) add(sort, description, gross, 0);
  if (systemLine) add(99, "GST system line", 1.5, 0x8000);
}

// An invoice prints its detail lines in their sort order, without system lines, under the
// headings; a description wider than its column wraps, and rows that do not fit go on to
// the next page of the same invoice. Read back from a real PDF.
TEST_F(FormPrinterTest, InvoiceListsPrintTheirDetailLinesAcrossPages) {
  AddInvoice("INV3",
             {{2, "Bolts", 2.5},
              {1, "Widgets", 1234.5},
              {3, "A very long description of the third line, long enough to need a second line", 7}},
             true);
  std::vector<std::tuple<std::int16_t, std::string, double>> many;
  for (std::int16_t i = 1; i <= 60; ++i) many.emplace_back(i, "Row " + std::to_string(i), i);
  AddInvoice("INV4", many, false);
  ASSERT_TRUE(RunSearchExpression("OurRef = \"INV3\" or OurRef = \"INV4\"", transactions.get(), false, true,
                                  nullptr, false));
  FormLayout layout = Layout("INVC");
  layout.sections[0].push_back(form_test::Text("Invoice <<OurRef>> page <<Page>>"));
  layout.sections[0].push_back(DetailList(60, 660));

  CXPDFer device;
  device.outputFile = PrivateTempFolder() + "form-" + RandomNameSuffix() + ".pdf";
  const std::vector<std::string> errors = Print(layout, transactions.get(), device, kFormOutputPDF);
  EXPECT_TRUE(errors.empty()) << errors.front();
  const std::string text = RunOracle({"pdftotext", "-layout", device.outputFile, "-"}).value_or("");
  EXPECT_EQ(PdfPages(device.outputFile), 3);  // INV3 on one page, INV4 on two
  std::remove(device.outputFile.c_str());
  // INV3 on one page: the lines by their sort numbers, the long one wrapped, no system line.
  const std::size_t widgets = text.find("Widgets");
  const std::size_t bolts = text.find("Bolts");
  const std::size_t wrapped = text.find("A very long description");
  ASSERT_NE(widgets, std::string::npos) << text;
  EXPECT_LT(widgets, bolts) << text;
  EXPECT_LT(bolts, wrapped) << text;
  // The long description wraps onto a second line, which also carries the row's amount.
  EXPECT_EQ(text.find("the third line, long enough"), std::string::npos) << text;
  const std::size_t second = text.find("enough to need a second line");
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_EQ(text.find("7.00", second), text.find("7.00")) << text;
  EXPECT_LT(text.find("7.00"), text.find('\n', second)) << text;
  EXPECT_EQ(text.find("GST system line"), std::string::npos) << text;
  EXPECT_NE(text.find("1,234.50"), std::string::npos) << text;
  EXPECT_NE(text.find("Description"), std::string::npos) << text;
  // INV4's 60 rows run onto its second page, each printed once and in order.
  EXPECT_NE(text.find("Invoice INV4 page 2"), std::string::npos) << text;
  EXPECT_EQ(text.find("Invoice INV4 page 3"), std::string::npos) << text;
  std::size_t at = 0;
  for (int i = 1; i <= 60; ++i) {
    const std::string row = "Row " + std::to_string(i) + " ";
    const std::size_t found = text.find(row, at);
    ASSERT_NE(found, std::string::npos) << row << "\n" << text;
    EXPECT_EQ(text.find(row, found + 1), std::string::npos) << row << " printed twice";
    at = found;
  }
  EXPECT_LT(text.find("Invoice INV4 page 2"), text.find("Row 60 ")) << text;
}

// A calculated list has as many rows as its count expression gives, each with its index.
TEST_F(FormPrinterTest, CalculatedListsCountTheirRows) {
  SelectFirstOnly();
  FormLayout layout = Layout("INVC");
  Owned<CFormItem> item = DetailList(60, 400);
  auto& list = static_cast<CListItem&>(*item);
  list.calculatedRows = 1;
  list.sourceTable = kCalculatedRowsTable;
  list.searchFunction = "1 + 2";
  list.columns[0].expression = "\"Line \" + (index + 1) + \" of \" + OurRef";
  list.columns[1].expression = "index * 10";
  layout.sections[0].push_back(std::move(item));
  const std::vector<std::string> pages = SpoolPages(layout, transactions.get());
  ASSERT_EQ(pages.size(), 1u);
  for (const char* row : {"Line 1 of INV1", "Line 2 of INV1", "Line 3 of INV1"}) {
    EXPECT_NE(pages[0].find(row), std::string::npos) << row << "\n" << pages[0];
  }
  EXPECT_EQ(pages[0].find("Line 4 of"), std::string::npos);
}

// A list of the document's transactions keeps those its search text finds: through the
// compiled search, or, with "//force_exhaustive" in the text, by the text evaluated for
// every record, with the same rows. A text that does not evaluate is reported.
TEST_F(FormPrinterTest, ListSearchesCompiledOrRecordByRecord) {
  SelectFirstOnly();
  const struct Case {
    const char* search;
    bool compiled, bad;
  } cases[] = {
      {"OurRef = \"INV2\"", true, false},
      {"OurRef = \"INV2\" //Force_Exhaustive", false, false},
      {"NoSuchName + 2 //force_exhaustive", false, true},
  };
  for (const Case& c : cases) {
    FormLayout layout = Layout("INVC");
    Owned<CFormItem> item = DetailList(60, 400);
    auto& list = static_cast<CListItem&>(*item);
    list.tableRecords = 1;
    list.sourceTable = 7;  // the transactions
    list.searchFunction = c.search;
    list.columns[0].expression = "\"Ref \" + OurRef";
    list.columns[1].expression = "1";
    layout.sections[0].push_back(std::move(item));
    gLastSearchTrace = SearchTrace{};
    std::vector<std::string> errors;
    const std::vector<std::string> pages = SpoolPages(layout, transactions.get(), &errors);
    ASSERT_EQ(pages.size(), 1u) << c.search;
    EXPECT_EQ(gLastSearchTrace.road != SearchRoad::kNone, c.compiled) << c.search;
    EXPECT_EQ(pages[0].find("Ref INV1"), std::string::npos) << c.search << "\n" << pages[0];
    EXPECT_EQ(pages[0].find("Ref INV2") != std::string::npos, !c.bad) << c.search << "\n" << pages[0];
    const bool reported = !errors.empty() && errors.front().find("Error in Search Function: ") == 0;
    EXPECT_EQ(reported, c.bad) << c.search << (errors.empty() ? "" : "\n" + errors.front());
  }
}

// Items that print on the last page only, or on every page but the last, follow the list:
// the page is the last where the list's remaining rows finish, in the room its bottom inset
// leaves. The top inset moves the rows down on the section's first page only.
TEST_F(FormPrinterTest, ThePageWhereAListFinishesIsTheLast) {
  SelectFirstOnly();
  const auto rowTop = [](const std::string& page, const std::string& row) {
    std::smatch match;
    const std::regex pattern("<text [^>]* t=\"(-?[0-9.]+)\"[^>]*>" + row + "</text>");
    return std::regex_search(page, match, pattern) ? std::stod(match[1].str()) : -1.0;
  };
  struct Case {
    const char* rows;
    std::int16_t topInset, bottomInset;
    std::size_t pages;
    const char* lastRowOnPage1;  // the last row page 1 holds
  } cases[] = {
      {"3", 0, 0, 1, "Row 3"},
      {"3", 100, 0, 1, "Row 3"},
      {"60", 0, 0, 2, nullptr},
      // The rows fit, the bottom inset does not: the end goes on a page of its own.
      {"3", 0, 560, 2, "Row 3"},
      // An inset taller than the list itself: the end still comes.
      {"3", 0, 700, 2, "Row 3"},
  };
  double plainTop = -1;
  for (const Case& c : cases) {
    FormLayout layout = Layout("INVC");
    layout.sections[0].push_back(form_test::Text("more follows", 10));
    layout.sections[0].back()->notOnLastPage = 1;
    layout.sections[0].push_back(form_test::Text("the end", 30));
    layout.sections[0].back()->lastPageOnly = 1;
    Owned<CFormItem> item = DetailList(60, 660);
    auto& list = static_cast<CListItem&>(*item);
    list.calculatedRows = 1;
    list.sourceTable = kCalculatedRowsTable;
    list.searchFunction = c.rows;
    list.topInset = c.topInset;
    list.bottomInset = c.bottomInset;
    list.columns[0].expression = "\"Row \" + (index + 1)";
    list.columns[1].expression = "index";
    layout.sections[0].push_back(std::move(item));
    const std::vector<std::string> pages = SpoolPages(layout, transactions.get());
    ASSERT_EQ(pages.size(), c.pages) << c.rows << " " << c.bottomInset;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const bool last = i + 1 == pages.size();
      EXPECT_EQ(pages[i].find("the end") != std::string::npos, last) << c.rows << " page " << i + 1;
      EXPECT_EQ(pages[i].find("more follows") != std::string::npos, !last) << c.rows << " page " << i + 1;
    }
    if (c.lastRowOnPage1) {
      EXPECT_GT(rowTop(pages[0], c.lastRowOnPage1), 0) << pages[0];
    } else {
      EXPECT_LT(rowTop(pages[0], "Row 60"), 0);
      EXPECT_GT(rowTop(pages[1], "Row 60"), 0) << pages[1];
    }
    if (c.topInset == 0 && plainTop < 0) plainTop = rowTop(pages[0], "Row 1");
    if (c.topInset != 0) EXPECT_EQ(rowTop(pages[0], "Row 1"), plainTop + c.topInset);
  }
}

TEST_F(FormPrinterTest, PrintersByFileTypeDefineTheirDefaults) {
  // Each kind prints through its own printer.
  const std::pair<FourCharCode, bool (*)(CFormPrinter*)> kinds[] = {
      {MakeFourCharCode("INVC"), [](CFormPrinter* p) { return dynamic_cast<CINVCFormPrinter*>(p) != nullptr; }},
      {MakeFourCharCode("STMT"), [](CFormPrinter* p) { return dynamic_cast<CSTMTFormPrinter*>(p) != nullptr; }},
      {MakeFourCharCode("PROD"), [](CFormPrinter* p) { return dynamic_cast<CPRODFormPrinter*>(p) != nullptr; }},
      {MakeFourCharCode("ASST"), [](CFormPrinter* p) { return dynamic_cast<CASSTFormPrinter*>(p) != nullptr; }},
      {MakeFourCharCode("JOB_"), [](CFormPrinter* p) { return dynamic_cast<CJOB_FormPrinter*>(p) != nullptr; }},
      {MakeFourCharCode("REMT"), [](CFormPrinter* p) { return dynamic_cast<CREMTFormPrinter*>(p) != nullptr; }},
      {MakeFourCharCode("REPT"), [](CFormPrinter* p) { return typeid(*p) == typeid(CFormPrinter); }}};
  for (const auto& [type, isItsOwn] : kinds) {
    Owned<CFormPrinter> printer(MakeFormPrinter(type));
    ASSERT_TRUE(printer) << type;
    EXPECT_TRUE(isItsOwn(printer.get())) << type;
  }
  EXPECT_EQ(gNameTable->GetLong("Include_Remit"), 1);
  EXPECT_EQ(gNameTable->GetLong("Omit_Credit"), 0);
  EXPECT_FALSE(MakeFormPrinter(MakeFourCharCode("XXXX")));
}

}  // namespace
