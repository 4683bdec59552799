// The two-step import over the sample: what the progress window shows in each state; a check
// writes nothing and a clean one lets Import write; a refused source names its line and cannot
// be imported; payments on invoices are checked, then allocated and posted with the books
// sound; an XML file is checked whole, every table of it, before any of it is written.
#include "dialogs/import_two_step.h"

#include <gtest/gtest.h>

#include "documents/global.h"
#include "foundation/base64.h"
#include "import/import_map.h"
#include "import/server_import.h"
#include "dialogs/import_window_test_fixture.h"
#include "server/loopback_server_document_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

using S = ImportProgressState;
using B = ImportProgressButton;

// Each call builds a new selection over the whole table, so the figure takes in records written
// since the last call. The selection is not an owned object and must be disposed before returning.
std::int32_t Count(std::int16_t table) {
  CSelection* all = NewSelection(table);
  all->SelectAll();
  const std::int32_t count = all->Count();
  all->Dispose();
  return count;
}

class ImportTwoStepTest : public import_test::ImportWindowTest {};

TEST(ImportProgressLookTest, EachStateOffersItsButtonsAndPrompt) {
  // Each row gives the state, then the three inputs, then the expected stop, close, goBack and
  // import buttons, the default button and the prompt. The look's print and rejects flags are not
  // compared here.
  const struct {
    S state;
    bool readOnly, stopped, hideGoBack;
    bool stop, close, goBack, import;
    B defaultButton;
    const char* prompt;
  } cases[] = {
      {S::kWorking, false, false, false, true, false, false, false, B::kNone, "Please wait..."},
      {S::kImporting, false, false, false, true, false, false, false, B::kNone, "Please wait..."},
      {S::kChecked, false, false, false, false, true, true, true, B::kImport,
       "There are no errors in the data. You may click Import to begin the import."},
      {S::kChecked, true, false, false, false, true, true, false, B::kClose,
       "Can't import into a file that has been opened as Read-Only."},
      {S::kErrors, false, false, false, false, true, true, false, B::kGoBack,
       "There were errors in the data. It cannot be imported."},
      {S::kErrors, false, true, false, false, true, true, false, B::kGoBack, "The process was stopped."},
      // A caller that hides Go Back never shows it, even after errors.
      {S::kErrors, false, false, true, false, true, false, false, B::kClose,
       "There were errors in the data. It cannot be imported."},
      {S::kDone, false, false, false, false, true, true, false, B::kClose, "Done. Click Close to finish."},
      {S::kDoneWithoutGoBack, false, false, false, false, true, false, false, B::kClose, "Done. Click Close to finish."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << int(c.state) << " readOnly " << c.readOnly << " hide " << c.hideGoBack);
    const ImportProgressLook look = ImportProgressLookOf(c.state, c.readOnly, c.stopped, c.hideGoBack);
    EXPECT_EQ(look.stop, c.stop);
    EXPECT_EQ(look.close, c.close);
    EXPECT_EQ(look.goBack, c.goBack);
    EXPECT_EQ(look.import, c.import);
    EXPECT_EQ(look.defaultButton, c.defaultButton);
    EXPECT_EQ(look.prompt, c.prompt);
  }
}

TEST_F(ImportTwoStepTest, TheCheckWritesNothingAndImportWritesOnlyAfterACleanCheck) {
  // Counts are compared with this starting figure rather than a fixed number, so the test does not
  // depend on how many names the sample holds.
  const std::int32_t before = Count(kNameTable);
  const std::string heading = "Code\tName\tCustomerType\n";

  ImportTwoStep bad(kNameTable, {Write("bad.txt", heading + "TWOA\tTwo A Ltd\t2\n\tNo code\t2\n"), {}});
  ASSERT_TRUE(bad.ChecksFirst());
  EXPECT_EQ(bad.Check(), S::kErrors);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix and
  // lets further messages follow it.
  EXPECT_EQ(bad.Messages().rfind("Line 2: Name code missing.\r\n", 0), 0u) << bad.Messages();
  EXPECT_EQ(bad.Import(), S::kErrors) << "a refused source cannot be imported";
  EXPECT_FALSE(bad.Imported());
  // Counted after both the check and the refused Import, so it covers the two together: even the
  // good TWOA record before the bad line must stay unwritten.
  EXPECT_EQ(Count(kNameTable), before);

  // The source is given here as text in the second member, with no file, where the refused one
  // above came from a file on disk.
  ImportTwoStep good(kNameTable, {{}, heading + "TWOA\tTwo A Ltd\t2\nTWOB\tTwo B Ltd\t2\n"});
  EXPECT_EQ(good.CheckStatusMessage(), 8);
  EXPECT_EQ(good.Check(), S::kChecked);
  // A clean check adds no message, which is why the counts are the whole of the list once Import
  // has run.
  EXPECT_EQ(good.Messages(), "");
  EXPECT_EQ(Count(kNameTable), before) << "the check wrote";
  EXPECT_EQ(good.Import(), S::kDone);
  EXPECT_TRUE(good.Imported());
  EXPECT_EQ(good.Messages(), "created: 2; updated: 0\r\n");
  EXPECT_EQ(Count(kNameTable), before + 2);
  // The first Import left the state at kDone, and only kChecked lets an import start. The
  // unchanged count below shows that the two records were not written twice.
  EXPECT_EQ(good.Import(), S::kErrors) << "a second Import without a check";
  EXPECT_EQ(Count(kNameTable), before + 2);
  ExpectSoundBooks();
}

TEST_F(ImportTwoStepTest, PaymentsOnInvoicesAreCheckedThenAllocatedAndPosted) {
  const std::int32_t before = Count(kTransactionTable);
  // One receipt line of 1000 whose Amount on INV1031 equals its Gross, so nothing is left over.
  // The Analysis column is empty. It should add a single transaction.
  ImportTwoStep payments(kPaymentsTable, {{}, "Name\tInvoice\tAmount\tDate\tAnalysis\tDescription\tGross\tType\tBank\n"
                                               "ALPINE\tINV1031\t1000\t10/01/2025\t\tPart\t1000\tCR\tBANK1\n"});
  EXPECT_EQ(payments.Check(), S::kChecked) << payments.Messages();
  EXPECT_EQ(Count(kTransactionTable), before);
  EXPECT_EQ(payments.Import(), S::kDone) << payments.Messages();
  // The outcome holds the bare counts; the line end seen in Messages() is added when the step's
  // text joins the running list.
  EXPECT_EQ(payments.Outcome().output, "created: 1; updated: 0");
  EXPECT_EQ(Count(kTransactionTable), before + 1);
  ExpectSoundBooks();
}

TEST_F(ImportTwoStepTest, AnXMLFileIsCheckedWholeBeforeAnyOfItIsWritten) {
  const std::int32_t before = Count(kNameTable);
  // A good record, then one refused in a later table: the check refuses the file and
  // writes neither.
  ImportTwoStep refused(kNoImportTable, {Write("bad.xml", "<?xml version=\"1.0\"?>\n<brantovale><import>\n"
                                                          "<table name=\"name\"><name><code>XMLZERO</code>"
                                                          "<name>Xml Zero</name></name></table>\n"
                                                          "<table name=\"name\"><name><code>XMLTHREE</code>"
                                                          "<nosuchfield>x</nosuchfield></name></table>\n"
                                                          "</import></brantovale>\n"),
                                         {}});
  // The table number is kNoImportTable because the XML names its own tables; such a source must
  // still be one that can be checked first.
  ASSERT_TRUE(refused.ChecksFirst());
  EXPECT_EQ(refused.Check(), S::kErrors);
  // Only the presence of a message is required, so the wording of the XML reader's refusal can
  // change without breaking this test.
  EXPECT_NE(refused.Messages(), "");
  EXPECT_EQ(refused.Import(), S::kErrors) << "a refused file cannot be imported";
  // XMLZERO is valid and stands before the refused record, so a reader that wrote as it went would
  // raise this count by one.
  EXPECT_EQ(Count(kNameTable), before) << refused.Messages();

  ImportTwoStep xml(kNoImportTable, {Write("names.xml", "<?xml version=\"1.0\"?>\n<table name=\"name\">\n"
                                                        "<name><code>XMLONE</code><name>Xml One</name></name>\n"
                                                        "<name><code>XMLTWO</code><name>Xml Two</name></name>\n"
                                                        "</table>\n"),
                                     {}});
  EXPECT_EQ(xml.CheckStatusMessage(), 8);
  EXPECT_EQ(xml.Check(), S::kChecked) << xml.Messages();
  EXPECT_EQ(Count(kNameTable), before) << "the check wrote";
  EXPECT_EQ(xml.Import(), S::kDone) << xml.Messages();
  EXPECT_EQ(xml.Messages(), "created: 2; updated: 0\r\n");
  EXPECT_EQ(Count(kNameTable), before + 2);
  ExpectSoundBooks();
}

}  // namespace

namespace {

// On a server document over a slow link the Import Field Order window has the server import
// the source with the window's map (sent as its bytes): the first step is the import, Done
// with the server's counts; rejected lines kept in the rejects file; a failure refused.
TEST_F(ImportTwoStepTest, TheServerImportsTheSourceWithTheMap) {
  // The map goes through a file because ImportOnServer takes a path and sends that file's bytes;
  // the hexadecimal of the same bytes is what the server should receive.
  const std::string mapPath = books.folder + "/names.impo";
  ASSERT_EQ(WriteImportMap(BuildDefaultImportMap(kNameTable), mapPath), noErr);
  const std::string hexMap = [&] {
    const std::string bytes = import_test::ReadBytes(mapPath);
    return HexEncodeBytes(bytes.data(), bytes.size());
  }();
  const auto hex = [](const std::string& text) { return HexEncodeBytes(text.data(), text.size()); };
  // Text in braces stands for a part of the reply that is turned into hexadecimal below. The last
  // two cases both answer ok 0: the one with a [REJECTED] line counts as done with rejects, and
  // that line stays out of the messages, while the one without is an error.
  const struct {
    const char* reply;
    S state;
    const char* messages;
  } cases[] = {
      {"ok\t1\nresult\t{created: 2; updated: 0}\n", S::kDone, "created: 2; updated: 0\r\n"},
      {"ok\t0\nerror\t{Line 2: Name code missing.\n[REJECTED]\tNo code\n}\n", S::kDoneWithRejects,
       "Line 2: Name code missing.\r\n"},
      {"ok\t0\nerror\t{errors in import}\n", S::kErrors, "errors in import\r\n"},
  };
  // This is global, so it is set back at the end of the test. The loop uses EXPECT checks, which
  // do not leave the function on failure, so a failed case still reaches the reset.
  gServerImportUpload = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // The reply's texts travel as hexadecimal.
    std::string reply = c.reply;
    // Each pass replaces one braced part, braces included, with its hexadecimal. Hexadecimal has
    // no braces, so the loop ends when none is left. The encoding keeps tabs and line ends inside
    // a text apart from those that separate the reply's fields.
    for (std::size_t open; (open = reply.find('{')) != std::string::npos;) {
      const std::size_t close = reply.find('}', open);
      reply.replace(open, close - open + 1, hex(reply.substr(open + 1, close - open - 1)));
    }
    // Declared before the server, as is reply, because the server's handler holds both by
    // reference and must not outlive them.
    std::string sentMap;
    // The map is picked out of request 102, and request 103 is answered as done with the reply of
    // this case; other requests get an empty answer.
    wire_test::LoopbackServerDocument server("9.2.0", [&](const wire_test::PeerRequest& r) -> std::string {
      if (r.Get("op_code") == "102") sentMap = r.Get("#mapfile");
      return r.Get("op_code") == "103" ? "done\t1\n" + reply : std::string();
    });
    ImportTwoStep steps(kNameTable, {{}, "Code\tName\nSRVONE\tServer One Ltd\n\tNo code\n"});
    // Must come before Check: it turns the first step from a check into the import itself, so
    // ChecksFirst changes to false and Check returns the final state.
    steps.ImportOnServer(mapPath);
    EXPECT_FALSE(steps.ChecksFirst());
    EXPECT_EQ(steps.Check(), c.state);
    EXPECT_EQ(steps.Messages(), c.messages);
    EXPECT_EQ(sentMap, hexMap) << "the window's map did not go to the server";
    // The rejected line arrives ending in a line feed and is kept in the file ending in a carriage
    // return.
    if (c.state == S::kDoneWithRejects) EXPECT_EQ(import_test::ReadBytes(LastRejectedRecordsPath()), "\tNo code\r");
  }
  gServerImportUpload = 0;
}

}  // namespace
