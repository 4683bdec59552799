// The user settings dump on a document: users with all six settings resources are listed
// with their names, the general data under named elements and their own resources; a user
// with five of the six is left out, one without resources gets an empty "blobs"; the
// password hash stays out, a tab in a text setting is a character reference.
#include "export/xml/user_settings_xml_dump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "documents/document_test_util.h"
#include "documents/global.h"
#include "foundation/blob_list.h"
#include "foundation/memory.h"
#include "platform/testing/run_tool.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/text_file.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

Handle Bytes(const std::string& bytes) {
  Handle handle = NewHandle(std::int32_t(bytes.size()));
  std::memcpy(*handle, bytes.data(), bytes.size());
  return handle;
}

class UserSettingsXMLDumpTest : public document_test::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(New());
  }
  // A login; its slot, the key of its settings.
  static std::int16_t AddUser(const char* initials, const char* name) {
    OwnedRecord login = NewRecordOnSelection(kLoginTable);
    login->Clear();
    record_test::SetText(*login, LoginFields::Initials, initials);
    record_test::SetText(*login, LoginFields::Name, name);
    EXPECT_EQ(login->Write(), noErr);
    return std::int16_t(login->Selection()->CurrentSlot());
  }
  static void AddSettings(std::int16_t key, int count) {
    const char* types[] = {"UGL0", "UGL1", "UGL2", "UGL3", "UGL4", "UGL5"};
    for (int i = 0; i < count; ++i) {
      const FourCharCode type = FourCharCode(std::uint8_t(types[i][0])) << 24 | FourCharCode(std::uint8_t(types[i][1])) << 16 |
                                FourCharCode(std::uint8_t(types[i][2])) << 8 | FourCharCode(std::uint8_t(types[i][3]));
      ASSERT_EQ(CurrentDocumentFile->AddResource(type, key, Bytes("settings")), noErr);
    }
  }
  std::string Dump() {
    path = MakeScratchFolder() + "/users.xml";
    CTextFile file;
    file.Init();
    EXPECT_EQ(file.SetPath(path.c_str()), noErr);
    EXPECT_EQ(file.Create(0, 0, false), noErr);
    EXPECT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr);
    EXPECT_TRUE(DumpUserSettingsXML(file));
    file.Close();
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  std::string XPath(const std::string& expression) {
    std::string answer = RunOracle({"xmllint", "--xpath", expression, path}).value_or("(xmllint failed)");
    while (!answer.empty() && answer.back() == '\n') answer.pop_back();
    return answer;
  }
  std::string path;
};

TEST_F(UserSettingsXMLDumpTest, NoStoredSettingsGiveAnEmptyDocument) {
  AddUser("AB", "Alice");
  EXPECT_EQ(Dump(), "<?xml version=\"1.0\"?>\n<document>\n</document>\n");
}

TEST_F(UserSettingsXMLDumpTest, UsersWithAllSixResourcesAreListed) {
  AddSettings(AddUser("AB", "Alice"), 6);
  AddSettings(AddUser("BC", "Bob"), 5);
  const std::int16_t carol = AddUser("CD", "Carol");
  AddSettings(carol, 6);
  {
    StBlobList blobs;
    ASSERT_NE(AddResourceBytes(&blobs.list, "\x01\xAB", 2, MakeFourCharCode("PREF"), 7), nullptr);
    ASSERT_EQ(CurrentDocumentFile->AddResource(MakeFourCharCode("UBLO"), carol,
                                               blobs.list.WriteTo(0)),
              noErr);
  }
  gGlobal->SetText("bankXferOurName", "Tab\there");
  Dump();
  EXPECT_EQ(XPath("count(/document/login)"), "2");
  EXPECT_EQ(XPath("string(/document/login[1]/username)"), "Alice");
  EXPECT_EQ(XPath("string(/document/login[2]/username)"), "Carol");
  EXPECT_EQ(XPath("count(/document/login[1]/blobs/*)"), "0");
  EXPECT_EQ(XPath("string(/document/login[2]/blobs/blob/data)"), "01ab");
  EXPECT_EQ(XPath("string(/document/login[2]/blobs/blob/id)"), "7");
  EXPECT_EQ(XPath("count(/document/login[1]/gen_data/longs/int)"), "20");
  EXPECT_EQ(XPath("string(/document/login[1]/gen_data/strings/bankXferOurName)"), "Tab\there");
  EXPECT_EQ(XPath("string(/document/login[1]/gen_data/strings/password_hash)"), "");
  std::ifstream in(path, std::ios::binary);
  const std::string xml((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(xml.find("<bankXferOurName>Tab&#9;here</bankXferOurName>"), std::string::npos);
}

}  // namespace
