// Test support for the text and record exports: a new document with a few records written through the
// record model, selections of them, files in the test's folder read back whole, and the
// column values of exported lines.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/object.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/privileges.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/file_test_util.h"
#include "storage/text_file.h"

namespace record_export_test {

using record_test::SetCode;
using record_test::SetMoney;

class ExportTest : public document_test::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    New();
  }
  void TearDown() override {
    ResetPrivilegeState();
    DocumentTest::TearDown();
  }

  // Writes a new record of the table after fill has set its fields.
  template <class Fill>
  static void Add(std::int16_t table, Fill fill) {
    OwnedRecord record = NewRecordOnSelection(table);
    record->Clear();
    fill(*record);
    ASSERT_EQ(record->Write(), noErr);
  }
  static void Text(CRecord& record, std::int16_t field, const std::string& text) {
    record.SetTextFromString(field, text, record.Field(field).length);
  }
  static void AddAccount(const std::string& code, const char system[3]) {
    Add(kAccountTable, [&](CRecord& account) {
      Text(account, AccountFields::Code, code);
      SetCode(account, AccountFields::Type, "CA");
      SetCode(account, AccountFields::System, system);
    });
  }
  static void AddName(const std::string& code, const std::string& name, std::int32_t creditLimit) {
    Add(kNameTable, [&](CRecord& record) {
      Text(record, NameFields::Code, code);
      Text(record, NameFields::Name, name);
      Text(record, NameFields::Contact, "Pat " + code);
      Text(record, NameFields::Address1, "1 " + name + " Street");
      Text(record, NameFields::Phone, "555-0101");
      Text(record, NameFields::eMail, code + "@example.com");
      Text(record, NameFields::Category1, "TRADE");
      Text(record, NameFields::RecAccount, "1200");
      Text(record, NameFields::PayAccount, "2200");
      SetField32(record, NameFields::CreditLimit, std::uint32_t(creditLimit));
      SetMoney(record, NameFields::Discount, 2.5);
      SetField16(record, NameFields::CustomerType, 1);
    });
  }

  // Every record of the table, in slot order.
  static Owned<CSelection> All(std::int16_t table) {
    Owned<CSelection> selection(NewSelection(table));
    selection->SelectAll();
    return selection;
  }

  // A new empty text file of the test's folder (replacing one of that name).
  Owned<CTextFile> NewFile(const std::string& name) {
    Owned<CTextFile> file(new CTextFile);
    file->Init();
    lastPath = folder + "/" + name;
    std::remove(lastPath.c_str());
    EXPECT_EQ(file->SetPath(lastPath.c_str()), noErr);
    EXPECT_EQ(file->Create(0, 0, false), noErr);
    return file;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // Privileges in force for a user holding every privilege but the ones given.
  static void DenyPrivileges(const std::vector<std::int16_t>& denied) {
    gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
    std::string held;
    for (std::int16_t privilege = 32; privilege <= 146; ++privilege) {
      bool deny = false;
      for (std::int16_t d : denied) deny = deny || d == privilege;
      if (!deny) held += char(privilege);
    }
    SetCurrentPrivileges(PrivilegeTextFromCharacters(held));
  }

  std::string lastPath;
};

// The parts of a text between separators (an empty text has none; a separator at the end
// gives an empty last part, so a line's empty last cell counts). Lines: the lines of a text
// whose every line ends in CR LF.
inline std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines = Split(text, "\r\n");
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace record_export_test
