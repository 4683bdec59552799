// The export and database metadata built-ins through the real parser: the schema listings
// and field sizes of the current schema, the change counters, and Export's access,
// privilege and sandbox rules around an export operation installed by the test.
#include "script/builtins/metadata_builtins.h"

#include <gtest/gtest.h>

#include <string>

#include "records/privileges.h"
#include "records/record_services.h"
#include "script/builtins/book_document_test_util.h"
#include "script/builtins/builtin_test_util.h"
#include "script/builtins/export_operation.h"
#include "script/builtins/sandbox_test_util.h"

namespace {

using builtin_test::BuiltinTest;

// The plain built-in fixture plus the current schema, which the listings, field sizes and lookups
// by table name read. It sets up no document, and ExportNeedsAnOpenDocument depends on that.
class MetadataBuiltinsTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InstallCurrentSchema();
  }
};

TEST_F(MetadataBuiltinsTest, SchemaListingsAndFieldSizes) {
  const std::string files = Text("GetDatabaseFiles()");
  // Searching backwards from position 0 can match only at the start, so this tests a prefix:
  // tables come in number order from the first one.
  EXPECT_EQ(files.rfind("Account\nLedger\nGeneral\n", 0), 0u) << files;
  // The line feeds on both sides pin whole names, and show that nothing is listed between these
  // two tables.
  EXPECT_NE(files.find("\nLogin\nUser2\n"), std::string::npos) << files;
  // Surplus arguments are ignored here, unlike in the calls below that raise error 6.
  EXPECT_EQ(Text("GetDatabaseFiles(1, 2)"), files);

  const std::string fields = Text("GetDatabaseFields(\"stickies\")");
  // The last name is followed by a line feed too, so a script that splits the text on line feeds
  // gets an empty last piece.
  EXPECT_EQ(fields, "Slot\nSequenceNumber\nLastModifiedTime\nFileNum\nColour\nUser\nOwnerSeq\nMessage\nFlags\n")
      << "FREE and the field named # are left out";
  EXPECT_EQ(Text("GetDatabaseFields(\"Account\")").find("FREE"), std::string::npos);

  // A text field answers its length in characters as a number, the other kinds a type word. The
  // lower-case "code" finds its field, and an unknown field is an answer of 0, not an error.
  ExpectCases({
      {"GetDatabaseFieldSize(\"Account\", \"UserText\")", "255"},
      {"GetDatabaseFieldSize(\"Account\", \"Comments\")", "1020"},
      {"GetDatabaseFieldSize(\"Account\", \"code\")", "7"},
      {"GetDatabaseFieldSize(\"Account\", \"BalanceLimit\")", "INT48"},
      {"GetDatabaseFieldSize(\"Account\", \"Slot\")", "LONG"},
      {"GetDatabaseFieldSize(\"Account\", \"LastModifiedTime\")", "TIME"},
      {"GetDatabaseFieldSize(\"Account\", \"Type\")", "CHSHORT"},
      {"GetDatabaseFieldSize(\"Account\", \"Colour\")", "SHORT"},
      {"GetDatabaseFieldSize(\"Account\", \"ManualChequeNumDigits\")", "BYTE"},
      {"GetDatabaseFieldSize(\"Account\", \"NoSuchField\")", "0"},
  });
  // 6 is a wrong argument count and 29 an unknown table. In the last case the argument is itself
  // an error value, so its own code 1 is raised before any table is looked up.
  ExpectErrors({
      {"GetDatabaseFields()", 6},
      {"GetDatabaseFields(\"Nope\")", 29},
      {"GetDatabaseFieldSize(\"Account\")", 6},
      {"GetDatabaseFieldSize(\"Nope\", \"Code\")", 29},
      {"GetDatabaseFields(Val(\"1+\"))", 1},
  });
}

TEST_F(MetadataBuiltinsTest, ChangeCountersByNumberOrName) {
  // The counters are shared by the whole process and the expected counts are exact, so they start
  // from zero here.
  ResetFileChangeCounts();
  NoteFileChange(kNameTable);
  NoteFileChange(kNameTable);
  NoteFileChange(kUser2Table);
  // 10.9 is cut to 10, the number of the table that "name" finds without regard to case. A table
  // that was never changed answers 0.
  ExpectCases({
      {"GetFileChangeCount(10)", "2"},
      {"GetFileChangeCount(10.9)", "2"},
      {"GetFileChangeCount(\"name\")", "2"},
      {"GetFileChangeCount(30)", "1"},
      {"GetFileChangeCount(\"Account\")", "0"},
  });
  // 30 is the last table number, so 31 and -1 are the nearest values outside the range.
  ExpectErrors({
      {"GetFileChangeCount(31)", 29},
      {"GetFileChangeCount(-1)", 29},
      {"GetFileChangeCount(\"Nope\")", 29},
      {"GetFileChangeCount()", 6},
      {"GetFileChangeCount(1, 2)", 6},
  });
}

// Uses the fixture without a document on purpose. Format and output are acceptable, so the missing
// document is what raises 24.
TEST_F(MetadataBuiltinsTest, ExportNeedsAnOpenDocument) {
  EXPECT_EQ(Error("Export(\"Account\", \"xml\", \"\")"), 24);
}

// What the export operation of the test was last asked.
ExportRequest& Asked() {
  // A function-local static, because the operation installed below is a lambda without captures
  // and could not reach a fixture member. It outlives each test, so SetUp has to empty it.
  static ExportRequest request;
  return request;
}

// Opens a document and replaces the real export by one that records its request, so the tests see
// exactly what the built-in passes on.
class ExportBuiltinTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    book_test::BookDocumentTest::SetUp();
    // Drops the request of an earlier test; an empty table name then proves that the operation was
    // not called.
    Asked() = ExportRequest();
    // Sets an error text on every call, even a successful one, to show that the built-in answers
    // only the returned text. The table "Bad" stands for a failed export, which answers empty text
    // and raises nothing.
    SetExportOperation([](const ExportRequest& request, std::string& error) {
      Asked() = request;
      error = "discarded";
      return request.table == "Bad" ? std::string() : "exported " + request.table + " to [" + request.output + "]";
    });
  }
  sandbox_test::SandboxFolders f;
};

TEST_F(ExportBuiltinTest, PassesTheRequestAndAnswersTheOperationsText) {
  EXPECT_EQ(Text("Export(\"Account\", \"xml\", \"\")"), "exported Account to []");
  EXPECT_EQ(Text("Export(\"Bad\", \"xml\", \"\")"), "");
  // "tmp" reaches the operation unchanged instead of being turned into a path in the safe folder.
  EXPECT_EQ(Text("Export(\"Name\", \"json\", \"tmp\", \"Code = 'A'\", \"Name\", 1, \"5\")"),
            "exported Name to [tmp]");
  EXPECT_EQ(Asked().format, "json");
  EXPECT_EQ(Asked().search, "Code = 'A'");
  EXPECT_EQ(Asked().sort, "Name");
  EXPECT_TRUE(Asked().descending);
  EXPECT_EQ(Asked().start, "5");
  EXPECT_EQ(Asked().limit, "") << "a start without a limit";
  // 256 is 0x100, whose low byte is 0, so the descending flag reads as false although the number
  // is not zero.
  EXPECT_EQ(Text("Export(\"Name\", \"csv\", \"\", \"\", \"\", 256, \"\", 10)"), "exported Name to []");
  EXPECT_FALSE(Asked().descending) << "the flag is the low byte of the number";
  EXPECT_EQ(Asked().limit, "10");
  // Only the table is required; a missing output is passed on as empty.
  EXPECT_EQ(Text("Export(\"Account\")"), "exported Account to []");
}

TEST_F(ExportBuiltinTest, OutputPathsPassTheSandbox) {
  // A bare file name is resolved against the safe folder, and the operation receives the full
  // path.
  EXPECT_EQ(Text("Export(\"Account\", \"xml\", \"out.xml\")"), "exported Account to [" + f.safe + "/out.xml]");
  SetText("externals", ExternalsFolder() + "/out.xml");
  SetText("outside", f.outside + "/out.xml");
  // Begins with the safe folder's path but climbs out of it, so a mere comparison of prefixes
  // would let it through.
  SetText("dots", f.safe + "/../outside/out.xml");
  // The export above succeeded and left its request behind; without this reset the last check
  // would fail.
  Asked() = ExportRequest();
  // The paths are known only at run time, so the scripts read them from variables. The last call
  // has nine arguments, one more than Export takes.
  ExpectErrors({
      {"Export(\"Account\", \"xml\", externals)", 24},
      {"Export(\"Account\", \"xml\", outside)", 24},
      {"Export(\"Account\", \"xml\", dots)", 24},
      {"Export()", 6},
      {"Export(\"Account\", \"xml\", \"\", \"\", \"\", 0, \"\", \"\", 9)", 6},
  });
  EXPECT_EQ(Asked().table, "") << "nothing was exported";
}

TEST_F(ExportBuiltinTest, WithoutTheExportingPrivilegeNothingIsExported) {
  // Refuses privilege 45 only when asked quietly. A check that was not quiet would be granted, and
  // the export would then run and fail both expectations.
  SetCheckPrivilegeHook([](std::int16_t privilege, bool quiet) { return !(quiet && privilege == 45); });
  EXPECT_EQ(Error("Export(\"Account\", \"xml\", \"\")"), 24);
  EXPECT_EQ(Asked().table, "");
}

}  // namespace
