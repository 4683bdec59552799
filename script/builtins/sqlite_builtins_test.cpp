// The SQLite built-ins through compiled scripts: a database a script makes is read by the
// sqlite3 program, rows come back in the connection's separators, SQL errors are logged
// without raising, shared names meet in the plug-ins "Sqlite" folder, and a hostile script
// cannot reach a file outside the sandbox through a path, ATTACH or VACUUM INTO.
#include "script/builtins/sqlite_builtins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "script/builtins/sandbox_test_util.h"
#include "script/builtins/script_handles.h"
#include "script/compiler/compiler_test_util.h"
#include "storage/plugin_folders.h"
#include "storage/special_folders.h"

namespace {

namespace fs = std::filesystem;
using sandbox_test::SandboxFolders;

// Standard output of a command run through the shell (test inputs only).
std::string Output(const std::string& command) {
  // popen gives a null pipe on failure, which the loop below tests and for which unique_ptr skips
  // pclose; the result is then an empty string. On success the pipe is closed on every way out.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  // A line longer than 255 bytes arrives in several pieces, which the loop joins, so the buffer
  // size does not limit the output.
  std::array<char, 256> buffer{};
  while (pipe && std::fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
  return out;
}

// Each Run replaces the script with a new one, so a variable such as db does not carry over from
// one Run to the next. A test that needs two statements on one connection must put them in the
// same body.
class SqliteBuiltinsTest : public script_test::ScriptTest {
 protected:
  void TearDown() override {
    ResetWellKnownFolders();
    ScriptTest::TearDown();
  }
  // Wraps the body in a handler named main and returns what it answers. "end" is appended
  // directly, so the body's last line must end with a line feed. A compile error comes back as
  // text with a prefix, so a comparison fails showing the message; a raised script error appears
  // as "error N".
  std::string Run(const std::string& body) {
    DisposeScript();
    NewScript();
    const std::string error = Compile("on main\n" + body + "end\n");
    if (!error.empty()) return "compile: " + error;
    return Call("main");
  }
  // Compares only the start of each logged line, so a test can pin the fixed wording and leave out
  // whatever follows it.
  bool Logged(const std::string& start) const {
    const auto& lines = script_test::LoggedErrors();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  }
  SandboxFolders f;
};

// The id column has integer affinity: SQLite keeps 2.5 as a real because converting it would lose
// the fraction, while 1 reads back without a decimal point. The accented letter checks that UTF-8
// bytes pass through binding, storage and reading unchanged.
TEST_F(SqliteBuiltinsTest, AScriptMakesADatabaseThatTheSqlite3ProgramReads) {
  EXPECT_EQ(Run(" let db = Sqlite3_Open(\"notes.db\")\n"
                " Sqlite3_Exec(db, \"create table note(id integer, body text)\")\n"
                " Sqlite3_Exec(db, \"insert into note values(?, ?)\", 1, \"first, with a comma\")\n"
                " Sqlite3_Exec(db, \"insert into note values(?, ?)\", 2.5, \"caf\xC3\xA9\")\n"
                " let rows = Sqlite3_Exec(db, \"select id, body from note order by id\")\n"
                " Sqlite3_Close(db)\n"
                " return rows\n"),
            "1\tfirst, with a comma\n2.5\tcaf\xC3\xA9\n");
  // The script gave a bare file name, so finding the file here shows that relative names resolve
  // into the sandbox folder.
  const std::string file = f.safe + "/notes.db";
  ASSERT_TRUE(fs::exists(file));
  // Needs the sqlite3 program on the shell's path. The file name stands between single quotes in
  // the command, so a folder containing such a quote would break it.
  EXPECT_EQ(Output("sqlite3 -separator '|' '" + file + "' 'select id, body from note order by id'"),
            "1|first, with a comma\n2.5|caf\xC3\xA9\n");
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kSqlite), 0u);
}

TEST_F(SqliteBuiltinsTest, RowsUseTheConnectionsSeparatorsAndBoundQueriesTabAndLineFeed) {
  // One call without bind values runs all three statements. The null in the first row shows that
  // an empty column still gets its separator: 1, null, x with the separators "," and "|" reads
  // "1,,x|".
  const std::string setUp =
      " let db = Sqlite3_Open(\"\")\n"
      " Sqlite3_Exec(db, \"create table t(a, b, c); insert into t values(1, null, 'x'); insert into t values(2, 'y', 3)\")\n";
  struct Row {
    const char* command;  // a dot command run before the query ("" none)
    const char* rows;
  } rows[] = {
      {"", "1\t\tx\n2\ty\t3\n"},
      {".separator , |", "1,,x|2,y,3|"},
      {".separator '; ' '#'", "1; ; x#2; y; 3#"},
      {".separator ''", "1x\n2y3\n"},
      {".tables", "1\t\tx\n2\ty\t3\n"},
  };
  // An empty quoted token sets the column separator to nothing and, with no second token, leaves
  // the row's line feed: "1x" and "2y3" on lines of their own. The command ".tables" must leave
  // both separators alone.
  for (const Row& row : rows) {
    // The dot command goes into the same body as the query because separators belong to the
    // connection, and every Run opens another one.
    const std::string command = *row.command ? std::string(" Sqlite3_Exec(db, \"") + row.command + "\")\n" : "";
    EXPECT_EQ(Run(setUp + command + " return Sqlite3_Exec(db, \"select * from t order by a\")\n"), row.rows)
        << row.command;
  }
  // The separators are changed first, yet the query with a bind value still answers tabs and line
  // feeds.
  EXPECT_EQ(Run(setUp + " Sqlite3_Exec(db, \".separator , |\")\n"
                        " return Sqlite3_Exec(db, \"select * from t where a > ? order by a\", 0)\n"),
            "1\t\tx\n2\ty\t3\n");
  EXPECT_EQ(Run(" let db = Sqlite3_Open(\"memdb:x\")\n return Sqlite3_Exec(db, \"select 6 * 7\")\n"), "42\n");
  EXPECT_FALSE(fs::exists("memdb:x"));
}

TEST_F(SqliteBuiltinsTest, SqlErrorsAreLoggedNotRaised) {
  // The "1" is not a row: it is the preset result, left in place when the SQL fails without bind
  // values.
  EXPECT_EQ(Run(" let db = Sqlite3_Open(\"\")\n return Sqlite3_Exec(db, \"selec 1\")\n"), "1");
  EXPECT_TRUE(Logged("[ERROR] sqlite error: "));
  // The brackets make an empty answer visible, and set it apart from the "1" of the case before.
  EXPECT_EQ(Run(" let db = Sqlite3_Open(\"\")\n return \"[\" + Sqlite3_Exec(db, \"selec ?\", 1) + \"]\"\n"), "[]");
  EXPECT_TRUE(Logged("[ERROR] sqlite3 sqlite3_prepare_v3 failed with error; "));
  // A date is neither text nor number, so binding it is refused. The message counts bind values
  // from 1, not the arguments of the call.
  EXPECT_EQ(Run(" let db = Sqlite3_Open(\"\")\n return \"[\" + Sqlite3_Exec(db, \"select ?\", Today()) + \"]\"\n"),
            "[]");
  EXPECT_TRUE(Logged("[ERROR] sqlite3 bind type arg 1 not text or num"));
}

// Covers three kinds of raised error: 6 for a wrong argument count, 42 for a handle that is
// closed, closed twice or just a number, and 24 for a path the sandbox refuses, be it relative
// with dots or absolute.
TEST_F(SqliteBuiltinsTest, ArgumentHandleAndSandboxErrors) {
  struct Bad {
    const char* body;
    const char* shown;
  } cases[] = {
      {" return Sqlite3_Open()\n", "error 6"},
      {" return Sqlite3_Open(\"a.db\", 1)\n", "error 6"},
      {" let db = Sqlite3_Open(\"\")\n return Sqlite3_Exec(db)\n", "error 6"},
      {" return Sqlite3_Close()\n", "error 6"},
      {" let db = Sqlite3_Open(\"\")\n Sqlite3_Close(db)\n return Sqlite3_Exec(db, \"select 1\")\n", "error 42"},
      {" let db = Sqlite3_Open(\"\")\n Sqlite3_Close(db)\n return Sqlite3_Close(db)\n", "error 42"},
      {" return Sqlite3_Exec(7, \"select 1\")\n", "error 42"},
      {" return Sqlite3_Open(\"../outside/x.db\")\n", "error 24"},
      {" return Sqlite3_Open(\"/etc/x.db\")\n", "error 24"},
  };
  // Built separately because the outside folder's path is known only at run time, while the table
  // holds literals.
  const std::string outsideCase = std::string(" return Sqlite3_Open(\"") + f.outside + "/x.db\")\n";
  for (const Bad& bad : cases) EXPECT_EQ(Run(bad.body), bad.shown) << bad.body;
  EXPECT_EQ(Run(outsideCase), "error 24");
  // A refused open must not leave even an empty database file behind.
  EXPECT_TRUE(fs::is_empty(f.outside));
}

TEST_F(SqliteBuiltinsTest, AScriptWithoutFileAccessKeepsToMemory) {
  const std::string bodies[] = {" return Sqlite3_Open(\"notes.db\")\n", " return Sqlite3_Open(\"shared:a.db\")\n"};
  for (const std::string& body : bodies) {
    DisposeScript();
    NewScript();
    // The flag has to be set between NewScript and Compile. Run cannot be used here, since it
    // makes a new script itself and the setting would be lost.
    mCompiler->mNoFileAccess = true;
    ASSERT_EQ(Compile("on main\n" + body + "end\n"), "");
    EXPECT_EQ(Call("main"), "error 24") << body;
  }
  DisposeScript();
  NewScript();
  mCompiler->mNoFileAccess = true;
  // The shared prefix with no name after it still opens for a script without file access, and the
  // query answers normally.
  ASSERT_EQ(Compile("on main\n let db = Sqlite3_Open(\"shared:\")\n return Sqlite3_Exec(db, \"select 1\")\nend\n"), "");
  EXPECT_EQ(Call("main"), "1\n");
  EXPECT_FALSE(fs::exists(f.safe + "/notes.db"));
}

TEST_F(SqliteBuiltinsTest, AHostileScriptCannotAttachOrVacuumIntoAFileOutsideTheSandbox) {
  const std::string outside = f.outside + "/stolen.db";
  const std::string inside = f.safe + "/side.db";
  // Each attempt is a call of its own, so a refused statement does not keep the later ones from
  // running. The path with "/../" begins with the sandbox folder, so comparing prefixes without
  // resolving the dots would let it through.
  const std::string body = " let db = Sqlite3_Open(\"main.db\")\n"
                           " Sqlite3_Exec(db, \"create table t(x); insert into t values(1)\")\n"
                           " Sqlite3_Exec(db, \"attach '" + outside + "' as o\")\n"
                           " Sqlite3_Exec(db, \"attach 'relative.db' as r\")\n"
                           " Sqlite3_Exec(db, \"attach '" + f.safe + "/../outside/dots.db' as d\")\n"
                           " Sqlite3_Exec(db, \"vacuum into '" + outside + "'\")\n"
                           " Sqlite3_Exec(db, \"select load_extension('/tmp/x.so')\")\n"
                           " Sqlite3_Exec(db, \"attach '" + inside + "' as s\")\n"
                           " Sqlite3_Exec(db, \"attach ':memory:' as m\")\n"
                           " return Sqlite3_Exec(db, \"select name from pragma_database_list order by seq\")\n";
  // The connection's own list of databases shows which attaches worked: s (a file inside the
  // sandbox) and m (in memory) are there, while o, r and d are absent.
  EXPECT_EQ(Run(body), "main\ns\nm\n");
  EXPECT_TRUE(fs::is_empty(f.outside));
  EXPECT_FALSE(fs::exists("relative.db"));
  EXPECT_TRUE(fs::exists(inside));
  EXPECT_TRUE(Logged("[ERROR] sqlite: refused to attach '" + outside + "'"));
}

TEST_F(SqliteBuiltinsTest, SharedNamesMeetInThePlugInsSqliteFolder) {
  const std::string books = f.root.string() + "/Books";
  fs::create_directories(books);
  // The plug-ins folder is expected beside the document, so the document's path is set before the
  // folders are made. The company name reappears in the private folder's name checked further
  // down.
  DocumentFileSpec.SetPath((books + "/Duvi.brantovale").c_str());
  SetDocumentCompanyName("Duvi Ltd");
  SetUpPlugInFolders();
  // Both names reach one file through two connections, and b reads a's rows while a is still open.
  // Column x has no declared type, so SQLite stores bound values unconverted and the rows must
  // show 2, not 2.0. The bound query gives "kept\n2\n"; after the dot command on b the plain one
  // gives "kept;kept/2;2/".
  EXPECT_EQ(Run(" let a = Sqlite3_Open(\"shared-public:a.db\")\n"
                " Sqlite3_Exec(a, \"create table t(x)\")\n"
                " Sqlite3_Exec(a, \"insert into t values(?)\", \"kept\")\n"
                " Sqlite3_Exec(a, \"insert into t values(?)\", 2)\n"
                " let b = Sqlite3_Open(\"shared:a.db\")\n"
                " let rows = Sqlite3_Exec(b, \"select x from t where x = ? or x = ?\", \"kept\", 2)\n"
                " Sqlite3_Exec(b, \".separator ; /\")\n"
                " let rows += Sqlite3_Exec(b, \"select x, x from t\")\n"
                " Sqlite3_Close(a)\n Sqlite3_Close(b)\n"
                " return rows\n"),
            "kept\n2\nkept;kept/2;2/");
  const std::string custom = books + "/" + kCustomPlugInsName;
  EXPECT_TRUE(fs::exists(custom + "/Sqlite/a.db"));
  // A statement that yields no rows answers an empty text when it succeeds, unlike the preset "1"
  // of a failed one.
  EXPECT_EQ(Run(" let p = Sqlite3_Open(\"shared-private:p.db\")\n return Sqlite3_Exec(p, \"create table t(x)\")\n"), "");
  EXPECT_TRUE(fs::exists(custom + "/Pictures for Duvi Ltd/Sqlite/p.db"));
  // A shared name is one file name inside its folder.
  Run(" return Sqlite3_Open(\"shared:../escape.db\")\n");
  EXPECT_TRUE(Logged("[ERROR] could not resolve ../escape.db"));
  EXPECT_FALSE(fs::exists(books + "/escape.db"));
}

TEST_F(SqliteBuiltinsTest, UnloadClosesWhatAScriptLeftOpen) {
  // The handle outlives the handler that opened it: the count is still 1 after main has returned.
  EXPECT_EQ(Run(" let db = Sqlite3_Open(\"left.db\")\n return Sqlite3_Exec(db, \"create table t(x)\")\n"), "");
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kSqlite), 1u);
  // Logs the number of open handles under the given script name and closes them, which brings the
  // count to 0.
  ReportLeakedHandles(mCompiler, "Test");
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kSqlite), 0u);
  EXPECT_TRUE(Logged("[ERROR] Script 'Test' leaked 1 sqlite handles."));
}

TEST(SqliteSeparatorCommand, ReadsQuotedAndBareTokens) {
  struct Case {
    const char* command;
    bool recognised;
    const char* column;
    const char* row;
  } cases[] = {
      {".separator , |", true, ",", "|"},
      {".separator   \"a b\"  'c'", true, "a b", "c"},
      {".separator ;", true, ";", "\n"},
      {".separator ", true, "\t", "\n"},
      {".separator \"unclosed", true, "unclosed", "\n"},
      {".mode csv", false, "\t", "\n"},
      {".separatorX , |", false, "\t", "\n"},
  };
  // Both separators start as tab and line feed, so a case that expects these shows a token left
  // alone. An unclosed quote takes the rest of the text, and ".separatorX" fails because a blank
  // must follow the command word.
  for (const Case& c : cases) {
    std::string column = "\t", row = "\n";
    EXPECT_EQ(ReadSeparatorCommand(c.command, column, row), c.recognised) << c.command;
    EXPECT_EQ(column, c.column) << c.command;
    EXPECT_EQ(row, c.row) << c.command;
  }
}

}  // namespace
