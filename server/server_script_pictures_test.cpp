// A script's picture item on a server document, against the loopback stand-in over TLS:
// LoadPicture's product:, key: and transaction: pictures are fetched from the server (the
// client keeps no pictures folder of the document's), and SavePicture hands back the bytes
// the server holds; what the server lacks leaves the item empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/toolkit_books_port.h"
#include "controls/form_items.h"
#include "controls/picture.h"
#include "documents/picture_test_util.h"
#include "documents/record_pictures.h"
#include "documents/transaction_attachments.h"
#include "foundation/base64.h"
#include "foundation/pstring.h"
#include "foundation/server_op_codes.h"
#include "foundation/memory.h"
#include "dialogs/list_script_windows.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/script_name_tables.h"
#include "script/builtins/script_windows.h"
#include "scriptide/windows/window_definition.h"
#include "server/server_road_test_util.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

using wire_test::PeerRequest;

// A window of one picture item.
constexpr char kGalleryDefinition[] =
    R"({"ID":"Gallery","title":"Gallery","bounds":{"left":0,"top":0,"right":240,"bottom":200},"kind":8,"flags":1,"positioning":3,"numitems":1,"items":[
{"kind":"Pic","itemID":"P_PIC","flags":"ENABLED|VISIBLE","bounds":{"left":10,"top":10,"right":170,"bottom":170}}
]})";

class ServerScriptPicturesTest : public FrameworkTest {
 protected:
  void SetUp() override {
    books.SetUp();
    if (HasFatalFailure()) return;
    FrameworkTest::SetUp();
    // The scripts' window functions of a program with windows.
    DisposeScriptNameTables();
    InitScriptNameTables();
    InstallFormItems();
    InstallPictureItems();
    InstallListScriptWindows();
    InstallProgramToolkitBooks();  // the program's port writes the saved pictures' files
  }
  void TearDown() override {
    SetPicturePaneMaker(nullptr);
    SetScriptWindows(nullptr);
    FrameworkTest::TearDown();
    books.TearDown();
  }

  // The window definition among the scripts' definitions, as a document's are.
  static void AddGallery() {
    NativeHelperScript* head = HeadHost();
    ASSERT_NE(head, nullptr);
    const std::string definition = WindowDefinitionFromText(kGalleryDefinition);
    Handle data = nullptr;
    ASSERT_EQ(PtrToHand(definition.data(), &data, std::int32_t(definition.size())), noErr);
    Str255 name;
    StringToPStr("Gallery", name);
    head->AddScript(name, data, false);
  }
  // The bytes of the picture a script's Gallery shows after LoadPicture of each spec in
  // turn, as SavePicture hands them back; "(none)" when it saves nothing.
  std::string Shown(const std::vector<std::string>& specs) {
    std::string body = "  let w = CreateWindow(\"Gallery\")\n";
    for (const std::string& spec : specs) body += "  LoadPicture(w, \"P_PIC\", \"" + spec + "\")\n";
    body += "  let saved = SavePicture(w, 1)\n  CloseWindow(w)\n  return saved\n";
    const std::string path = server_test::ServerRoadTest::RunScript(body);
    ws.RunUntilIdle();
    if (path.empty()) return "(none)";
    const std::string bytes = picture_test::FileBytes(path);
    return bytes.empty() ? "(unreadable " + path + ")" : bytes;
  }

  server_test::ServerRoadBooks books;
};

TEST_F(ServerScriptPicturesTest, LoadPictureFetchesTheRecordsPicturesFromTheServer) {
  books.MakeBooks();
  const std::string png = picture_test::Fixture("logo.png");
  const std::string jpeg = picture_test::Fixture("receipt.jpg");
  const std::string pdf = picture_test::Fixture("receipt.pdf");
  constexpr std::int32_t kSequence = 7;
  std::vector<std::string> shown;
  books.RunOnServer([&] {
    ASSERT_TRUE(StorePictureData("W/1", png, kProductPictureKind));
    ASSERT_TRUE(StorePictureData("letterhead", jpeg, kUserPictureKind));
    ASSERT_TRUE(LoadTransactionPictureFile(kSequence, picture_test::SourceFile(books.folder, "receipt.pdf", pdf)));
    ASSERT_NO_FATAL_FAILURE(AddGallery());
    for (const auto& specs : std::vector<std::vector<std::string>>{
             {"product:W/1"},
             {"KEY:letterhead"},
             {"transaction:7"},
             {"key:letterhead", "transaction:0"},  // 0 shows nothing new
             {"product:W/1", "product:NOSUCH"},    // what the server lacks clears the item
         })
      shown.push_back(Shown(specs));
  });
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_TRUE(shown[0] == png) << shown[0].substr(0, 80);
  EXPECT_TRUE(shown[1] == jpeg) << shown[1].substr(0, 80);
  EXPECT_TRUE(shown[2] == pdf) << shown[2].substr(0, 80);
  EXPECT_TRUE(shown[3] == jpeg) << shown[3].substr(0, 80);
  EXPECT_EQ(shown[4], "(none)");
  // Each picture was asked of the server: the product's by its code, the key's by the key,
  // the transaction's by its sequence number.
  const std::vector<PeerRequest> fetches = books.server->RequestsOf(kServerOpFetchPicture);
  std::vector<std::string> asked;
  for (const PeerRequest& fetch : fetches) {
    const std::string type = fetch.Get("type");
    asked.push_back(type + ":" +
                    (type == "transaction" ? fetch.Get("seq")
                     : type == "product"   ? HexToString(fetch.Get("prodcode").c_str())
                                           : HexToString(fetch.Get("key").c_str())));
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"product:W/1", "user:letterhead", "transaction:7", "user:letterhead",
                                             "product:W/1", "product:NOSUCH"}));
}

}  // namespace
