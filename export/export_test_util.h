// Test support for the record exports: the shell's kind of new document (see
// script/builtins/book_document_test_util.h) with names whose texts hold every awkward byte
// an export must carry, files in a scratch folder, and the oracles that read exports back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "foundation/object.h"
#include "platform/testing/run_tool.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/book_document_test_util.h"
#include "storage/file_test_util.h"
#include "storage/text_io_test_util.h"
#include "storage/text_file.h"

namespace export_test {


// A long text past one Str255 chunk, with markup and quote characters in it.
inline std::string LongText() {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + " <&'\"> \\ ";
  return text.substr(0, 996) + "!end";
}

// Names' texts that every export must write so that they read back: quotes, a backslash,
// markup, line breaks, a TAB, control bytes and UTF-8.
struct AwkwardName {
  const char* code;
  std::string name;
};
inline std::vector<AwkwardName> AwkwardNames() {
  return {
      {"QUOTE", "O'Brien \"and\" Sons"},
      {"SLASH", "back\\slash\\n not a line"},
      {"MARKUP", "<a href='x'>&amp;</a> ]]>"},
      {"LINES", "first\nsecond\r\nthird"},
      {"TAB", "left\tright"},
      {"CTRL", std::string("bell\x07" "esc\x1B" "end")},
      {"UTF8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
  };
}

class ExportTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    BookDocumentTest::SetUp();
    folder = MakeScratchFolder();
  }

  // An unopened text file bound to a name in the scratch folder.
  Owned<CTextFile> FileNamed(const std::string& name) {
    auto* file = new CTextFile;
    file->SetPath(PathOf(name).c_str());
    return Owned<CTextFile>(file);
  }
  std::string PathOf(const std::string& name) const { return folder + "/" + name; }

  // Every record of the table.
  static Owned<CSelection> All(std::int16_t table) {
    Owned<CSelection> selection(NewSelection(table));
    selection->SelectAll();
    return selection;
  }

  // A name with the code, name and the long comment.
  static void AddAwkwardName(const AwkwardName& spec) {
    OwnedRecord record = NewRecordOnSelection(kNameTable);
    record->Clear();
    record_test::SetText(*record, NameFields::Code, spec.code);
    record_test::SetText(*record, NameFields::Name, spec.name);
    record->SetTextFromString(NameFields::Comment, LongText(), kLongTextMax);
    record_test::SetText(*record, NameFields::CreditCardNum, "4111111111111111");
    ASSERT_EQ(record->Write(), noErr);
  }

  std::string folder;
};

// The standard output of the command, or "<failed>".
inline std::string RunTool(const std::vector<std::string>& argv) {
  std::optional<std::string> out = RunOracle(argv);
  return out ? *out : "<failed>";
}

// The bytes as upper-case hexadecimal (what SQLite's hex() answers).
inline std::string Hex(const std::string& bytes) {
  std::string out;
  char pair[3];
  for (unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", c);
    out += pair;
  }
  return out;
}

}  // namespace export_test
