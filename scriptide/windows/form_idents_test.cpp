/*
 * Runs the id lookup, the item header and the script registration on real files in a scratch
 * project under the temp folder, and compares most results as whole texts, tabs and line ends
 * included. The fixture rebuilds the folder tree before each of its tests and removes it
 * afterwards, so numbering starts from an empty Headers folder every time. Functions that work on
 * text alone are called with strings and touch no project file.
 */
#include "scriptide/windows/form_idents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as "", so comparing with "" does not tell an empty file from
// a missing one.
std::string Read(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the whole file; the temporary stream closes at the end of the statement, so the text is
// there for the next call to read.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

CTemplate Item(std::int16_t kind, std::string id, std::string group = {}, std::string comment = {}) {
  CTemplate item;
  item.kind = kind;
  item.itemID = std::move(id);
  item.groupID = std::move(group);
  item.comment = std::move(comment);
  return item;
}

// A project: <root>/QD Resource Files/Headers and the FORM files in <root>/forms.
class FormIdentsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time apart; remove_all clears what an
    // earlier run with the same id left behind.
    root = fs::temp_directory_path() / ("form_idents_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "QD Resource Files" / "Headers");
    fs::create_directories(root / "forms");
    headers = root / "QD Resource Files" / "Headers";
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root, headers;
};

TEST_F(FormIdentsTest, ANewFormGetsTheLowestFreeIdAndAKnownNameKeepsItsOwn) {
  // 3001, 3002 and 3004 are taken, so the lowest free id is the gap at 3003, not 3005.
  Write(headers / kFormIdentsFileName, "// forms\n#define\tF_ONE\t3001\n#define\tF_TWO\t3002\n#define\tF_BIG\t3004\n");
  EXPECT_EQ(LookUpFormIdent("F_THREE", headers.string()), 3003);
  EXPECT_EQ(LookUpFormIdent("f_two", headers.string()), 3002) << "names compare without case";
  // Has to find the line the first F_THREE lookup appended; the file comparison below would show a
  // second one.
  EXPECT_EQ(LookUpFormIdent("F_THREE", headers.string()), 3003);
  EXPECT_EQ(Read(headers / kFormIdentsFileName),
            "// forms\n#define\tF_ONE\t3001\n#define\tF_TWO\t3002\n#define\tF_BIG\t3004\n#define\tF_THREE\t3003\n");
  fs::remove(headers / kFormIdentsFileName);
  EXPECT_EQ(LookUpFormIdent("F_FIRST", headers.string()), 3001) << "a missing file reads as empty and is made";
}

TEST_F(FormIdentsTest, SavingRegistersTheFormOnceInBothScriptsAndWritesItsHeader) {
  Write(root / "forms" / "app.r", "// rez\n");
  Write(root / "forms" / "app.rc", "// rc\n");
  const std::string form = (root / "forms" / "goto.form").string();
  EXPECT_EQ(FindHeadersFolder(form), headers.string());
  DesignerHeader header;
  header.form.name = "F_GOTO";
  header.form.comments = "Go to a page";
  // Numbers are 1-based positions: the second item has no itemID and gets no define, yet still
  // counts, so R_A is 3 and the last item 5. A group takes the number of its first item: G_ONE 3,
  // G_TWO 5.
  const std::vector<CTemplate> items = {Item(1, "B_OK", {}, "ok"), Item(7, ""), Item(5, "R_A", "G_ONE"),
                                        Item(5, "R_B", "G_ONE"), Item(5, "R_C", "G_TWO")};
  EXPECT_EQ(RegisterSavedForm(form, header, items), 3001);
  // The second save must find the id and both script lines in place and add nothing.
  EXPECT_EQ(RegisterSavedForm(form, header, items), 3001);
  EXPECT_EQ(Read(root / "forms" / "app.r"), "// rez\nRead 'form' (3001, \"F_GOTO\") \"goto.form\";\n");
  EXPECT_EQ(Read(root / "forms" / "app.rc"), "// rc\n3001\tform\t\"goto.form\"\n");
  EXPECT_EQ(Read(headers / "F_GOTO.h"),
            "/*****\n *\tF_GOTO.h\n *\n *****/\n\n/* Go to a page */\n\n#pragma once\n\n/* Form resource id */\n\n"
            "#ifndef\tF_GOTO\n#define\tF_GOTO\t3001\n#endif\n\n#define F_GOTO_LASTITEM 5\n\n/* item identifiers */\n\n"
            "#define\tB_OK\t1\t/* ok */\n#define\tR_A\t3\t/*  */\n#define\tR_B\t4\t/*  */\n#define\tR_C\t5\t/*  */\n"
            "\n/* radio button group identifiers */\n\n#define\tG_ONE\t3\n#define\tG_TWO\t5\n");
}

TEST_F(FormIdentsTest, AFormOnABaseNumbersItsItemsFromTheBasesLastItem) {
  DesignerHeader header;
  header.form.name = "F_CHILD";
  header.form.title = "@F_BASE";
  const std::string text = ItemIdentsHeaderText(header, {Item(3, ""), Item(3, "B_MORE")}, 3005);
  EXPECT_NE(text.find("#include \"F_BASE.h\"\n"), std::string::npos);
  EXPECT_EQ(text.find("_LASTITEM 2"), std::string::npos);
  EXPECT_NE(text.find("#define\tB_MORE\t(F_BASE_LASTITEM + 2)\t/*  */\n"), std::string::npos);
}

TEST_F(FormIdentsTest, WithoutAHeadersFolderNothingIsWritten) {
  const fs::path alone = fs::temp_directory_path() / ("form_alone_" + std::to_string(getpid()));
  fs::create_directories(alone);
  // An empty script is there to be written to, so the check below shows that the missing Headers
  // folder alone stops the registration.
  Write(alone / "x.rc", "");
  DesignerHeader header;
  header.form.name = "F_X";
  EXPECT_EQ(RegisterSavedForm((alone / "x.form").string(), header, {}), 0);
  EXPECT_EQ(Read(alone / "x.rc"), "");
  fs::remove_all(alone);
}

TEST(RcFormLinesTest, OnlyPlainFileNamesWithIdsInRangeAreTaken) {
  // Refused are a path, the ids 0 and 40000, the name ".." and the id "x3". The last line passes:
  // a blank inside the name is allowed and the CR before the LF is dropped.
  const auto lines = RcFormLines(
      "// comment\n3001\tform\t\"a.form\"\n3002\tform\t\"../up.form\"\n0\tform\t\"z.form\"\n"
      "40000\tform\t\"big.form\"\n3003\tform\t\"..\"\nx3\tform\t\"x.form\"\n3004\tform\t\"b c.form\"\r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].id, 3001);
  EXPECT_EQ(lines[0].file, "a.form");
  EXPECT_EQ(lines[1].id, 3004);
  EXPECT_EQ(lines[1].file, "b c.form");
}

}  // namespace
