/*
 * Checks the file-type searches against the compiled table, then the table against its data file,
 * and last the Python tool that writes such data from a Markdown table. The search tests expect
 * values from the real rows, so changing or reordering rows can change their results. The table
 * test walks the data file and the array in step, while the tool test uses three sample rows of
 * its own in the TMPDIR folder.
 */
#include "storage/file_types.h"

#include <gtest/gtest.h>

#include "platform/testing/run_tool.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/pstring.h"

namespace {

// Several cases depend on row order or on exact type bytes: the blank in 'TSV ' and 'QIF ' is the
// fourth character of the type.
TEST(FileTypes, FromExtensionTakesTheFirstRowInAnyCase) {
  struct Case {
    const char* extension;
    FourCharCode type;
  } cases[] = {
      {"BVGZ", MakeFourCharCode("BVgz")},  // row 36 comes before the upper-case row 37
      {"bvgz", MakeFourCharCode("BVgz")},
      {"jpeg", MakeFourCharCode("JPEG")},  // through the short extension
      {"", MakeFourCharCode("TQDH")},      // the first row with an empty extension
      {"*", MakeFourCharCode("****")},
      {"brantovale", MakeFourCharCode("BVD8")},
      {"bvblob", MakeFourCharCode("ZOra")},
      {"rororudu", MakeFourCharCode("BVsl")},
      {"tsv", MakeFourCharCode("TSV ")},
      {"qif", MakeFourCharCode("QIF ")},
      {"bvd", MakeFourCharCode("BVA2")},
      {"docx", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FileTypeFromExtension(c.extension), c.type) << c.extension;
  // Null returns 0 before a row is read, unlike "", which is searched for and finds a type.
  EXPECT_EQ(FileTypeFromExtension(static_cast<const char*>(nullptr)), 0u);
}

TEST(FileTypes, ExtensionAndDescriptionOfAType) {
  EXPECT_EQ(FileTypeExtension(MakeFourCharCode("APPL")), "exe");
  EXPECT_EQ(FileTypeExtension(MakeFourCharCode("SESS")), "sess");
  EXPECT_EQ(FileTypeExtension(MakeFourCharCode("none")), "");
  EXPECT_EQ(FileTypeDescription(MakeFourCharCode("BVD8")), "Brantovale 8/9 Documents");
  EXPECT_EQ(FileTypeDescription(MakeFourCharCode("none")), "File");
  // An empty text here shows that the type has a row, since a type without one would give "File".
  EXPECT_EQ(FileTypeDescription(MakeFourCharCode("TQDH")), "");
  EXPECT_EQ(FileTypeDescription(MakeFourCharCode("DEAD")), "");
}

TEST(FileTypes, StripKnownExtension) {
  struct Case {
    const char* name;
    const char* stripped;
  } cases[] = {
      {"Sales.crep", "Sales"},
      {"Books.brantovale", "Books"},
      {"notes.docx", "notes.docx"},   // unknown extension
      {"a.b.txt", "a.b"},
      {"Report", "Report"},
      {"my file.tx t", "my file.tx t"},  // a blank after the dot: no extension
      {"sub/Sales.crep", "sub/Sales.crep"},  // a folder part
      {"x", "x"},
      {".txt", ".txt"},                     // the first byte never starts an extension
  };
  for (const Case& c : cases) {
    Str255 name;
    CToPStr(c.name, name);
    StripKnownExtension(name);
    // The length byte must bound the comparison, because stripping leaves the extension's bytes in
    // the buffer.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), c.stripped) << c.name;
  }
}

// The compiled table is the data file, row by row: the generator keeps every byte, the
// trailing blanks of types included, and tells absent texts from empty ones.
TEST(FileTypes, CompiledTableMatchesTheDataFile) {
  std::ifstream in(std::string(BV_SOURCE_DIR) + "/storage/data/file_types.tsv");
  ASSERT_TRUE(in) << "storage/data/file_types.tsv";
  std::string line;
  // Drops the line of column names, so that row 0 is the first data line.
  std::getline(in, line);
  std::size_t row = 0;
  // A \N cell demands a null pointer and an empty cell a non-null "", so neither can stand in for
  // the other.
  auto same = [](const char* compiled, const std::string& text) {
    return text == "\\N" ? compiled == nullptr : compiled && text == compiled;
  };
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<std::string> cells;
    std::stringstream cellStream(line);
    std::string cell;
    while (std::getline(cellStream, cell, '\t')) cells.push_back(cell);
    // Reading up to each tab yields no cell for the empty text after a final tab, so it is added
    // before the cells are counted.
    if (line.back() == '\t') cells.push_back("");
    ASSERT_EQ(cells.size(), 5u) << line;
    // Stops the test before a data file longer than the table could index past its end.
    ASSERT_LT(row, FileTypeTableCount);
    const FileTypeRow& compiled = FileTypeTable[row];
    // Unpacks the type from the high byte down: 0x54535620 gives "TSV ", and the fifth byte ends
    // the string. The quotes added below match those in the data file.
    char type[5] = {char(compiled.type >> 24), char(compiled.type >> 16), char(compiled.type >> 8),
                    char(compiled.type), 0};
    EXPECT_EQ("'" + std::string(type) + "'", cells[0]) << "row " << row + 1;
    EXPECT_TRUE(same(compiled.description, cells[1])) << "row " << row + 1;
    EXPECT_TRUE(same(compiled.extension, cells[2])) << "row " << row + 1;
    EXPECT_TRUE(same(compiled.shortExtension, cells[3])) << "row " << row + 1;
    EXPECT_EQ(compiled.flags, std::stoul(cells[4], nullptr, 16)) << "row " << row + 1;
    ++row;
  }
  // Catches a data file shorter than the table, which the loop alone would accept. Adding or
  // removing a row means changing both counts.
  EXPECT_EQ(row, 72u);
  EXPECT_EQ(FileTypeTableCount, 72u);
  EXPECT_EQ(FileTypeTable[FileTypeTableCount].type, 0u);
}

// The transcription tool: quoted texts, (none) and (empty), types ending in a blank, and
// the settled type of blob files.
TEST(FileTypes, TranscriptionToolWritesTheRows) {
  std::string folder = std::getenv("TMPDIR");
  {
    std::ofstream md(folder + "/types.md");
    // The lines around the table must leave no trace in the output, and the flags come both as a
    // bare 0 and in hexadecimal.
    md << "Some text.\n\n"
          "| # | type | description | extension | short extension | flags |\n"
          "|---|---|---|---|---|---|\n"
          "| 1 | 'QIF ' | \"QIF file\" | \"qif\" | \"qif\" | 0 |\n"
          "| 2 | 'TQDH' | (none) | (empty) | (empty) | 0x9 |\n"
          "| 3 | 'BBlb' | \"Package\" | \"bvblob\" | \"bvblob\" | 0x10 |\n"
          "\nAfter the table.\n";
  }
  std::string tool = std::string(BV_SOURCE_DIR) + "/tools/transcribe_file_types.py";
  std::string input = folder + "/types.md", output = folder + "/types.tsv";
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 is missing";
  ASSERT_TRUE(RunOracle({"python3", tool, input, output, "--retype", "BBlb=ZOra"}).has_value());
  std::ifstream in(folder + "/types.tsv");
  std::stringstream text;
  text << in.rdbuf();
  // Comparing the whole text also checks the header, the row order and the final newline. In the
  // second row (none) becomes \N while each (empty) leaves nothing between its tabs; the number
  // column is dropped, 0 becomes 0x0, and the retype option turns BBlb into ZOra.
  EXPECT_EQ(text.str(),
            "type\tdescription\textension\tshort_extension\tflags\n"
            "'QIF '\tQIF file\tqif\tqif\t0x0\n"
            "'TQDH'\t\\N\t\t\t0x9\n"
            "'ZOra'\tPackage\tbvblob\tbvblob\t0x10\n");
}

}  // namespace
