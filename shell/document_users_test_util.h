// Test support for documents protected by named users: the master "Admin" (password
// "Keeper", every privilege) and "clerk" (password "Pencil"), who holds only Write Access,
// so neither "Expression evaluation" nor Importing, Exporting or Elective Posting.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "documents/document_session.h"
#include "documents/global.h"
#include "foundation/password_utils.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/schema_tables.h"

namespace shell_test {

// Writes the two users into the open document and puts log-ins in force; the caller
// closes the document.
inline void AddUsersToOpenDocument() {
  CRecord* login = TableRecord(kLoginTable);
  auto text = [&](std::int16_t field, const std::string& value) {
    Str255 bytes = {0};
    StringToPStr(value, bytes);
    login->SetField(field, bytes);
  };
  const struct {
    const char* name;
    const char* initials;
    const char* password;
    std::string privileges;
    std::int16_t flags;
  } users[] = {
      {"Admin", "adm", "Keeper", std::string(64, 'f'), std::int16_t(0x8000)},
      {"clerk", "clk", "Pencil", "00000080" + std::string(56, '0'), 0},
  };
  for (const auto& user : users) {
    login->Clear();
    text(LoginFields::Name, user.name);
    text(LoginFields::Initials, user.initials);
    text(LoginFields::Password, HashPasswordMD5Hex(user.password));
    text(LoginFields::Privileges, user.privileges);
    login->SetField(LoginFields::Flags, &user.flags);
    ASSERT_EQ(login->Write(), noErr);
  }
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  gGlobal->WriteArea(kGeneralBlockArea);
}

}  // namespace shell_test
