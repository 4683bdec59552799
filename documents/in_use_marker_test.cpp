// The in-use marker beside documents in a Dropbox folder: written by the open on a computer
// with Dropbox, read back by the next, refused for another computer's, deleted at close;
// jq reads what is written.
#include "documents/in_use_marker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "documents/document_test_util.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/scoped_variable.h"

namespace {

namespace fs = std::filesystem;
using document_test::DocumentTest;

// The temporary stream closes at the end of the statement, so the text is in the file before the
// next line reads it. Existing content is replaced.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class InUseMarkerTest : public DocumentTest {
 protected:
  // The base class sets up first, as the paths here are built on its folder. The info file gives
  // this computer host 4242, the number that the markers in the tests are compared with.
  void SetUp() override {
    DocumentTest::SetUp();
    dropbox = folder + "/Dropbox";
    fs::create_directories(dropbox);
    info = folder + "/info.json";
    Write(info, R"({"personal": {"path": ")" + dropbox + R"(", "host": 4242}})");
  }
  std::string dropbox, info;
};

TEST_F(InUseMarkerTest, DropboxInformationComesFromBusinessElsePersonal) {
  const DropboxInfo personal = DropboxInfo::Read(info);
  EXPECT_EQ(personal.host, 4242);
  EXPECT_EQ(personal.path, dropbox);
  // "business" stands second here, so taking the first account in the file would fail.
  Write(info, R"({"personal": {"path": "/p", "host": 1}, "business": {"path": "/b", "host": 2}})");
  EXPECT_EQ(DropboxInfo::Read(info).path, "/b");
  // In order: an empty file, text that is not JSON, an account without a host, and an account that
  // is not an object. Each must give host 0 instead of throwing.
  for (const char* broken : {"", "not json", R"({"personal": {"path": "/p"}})", R"({"personal": 3})"}) {
    Write(info, broken);
    EXPECT_EQ(DropboxInfo::Read(info).host, 0) << broken;
  }
  EXPECT_EQ(DropboxInfo::Read(folder + "/missing.json").host, 0);
}

TEST_F(InUseMarkerTest, OnlyDocumentsInTheDropboxFolderGetAMarkerThatTheSameComputerPasses) {
  const DropboxInfo here = DropboxInfo::Read(info);
  std::string holder;
  const std::string outside = folder + "/Books.brantovale";
  EXPECT_TRUE(CheckDocumentInUse(here, outside, holder));
  EXPECT_FALSE(fs::exists(InUseMarkerPath(outside)));
  // A default DropboxInfo has host 0, which stands for a computer without Dropbox, so even a
  // document inside the folder gets no marker.
  EXPECT_TRUE(CheckDocumentInUse(DropboxInfo{}, dropbox + "/Books.brantovale", holder));
  EXPECT_FALSE(fs::exists(InUseMarkerPath(dropbox + "/Books.brantovale")));

  const std::string inside = dropbox + "/Books.brantovale";
  ASSERT_TRUE(CheckDocumentInUse(here, inside, holder));
  // The name is spelled out instead of taken from InUseMarkerPath, so a change of the suffix,
  // which other computers look for, fails here.
  const std::string marker = dropbox + "/Books.brantovale is in use.bvdropbox";
  ASSERT_TRUE(fs::exists(marker));
  if (HaveTool("jq")) {
    // A failed jq run becomes an empty string and fails the comparison. The expected line has no
    // decimals, as HostNumber writes a whole number.
    EXPECT_EQ(RunOracle({"jq", "-r", ".brantovale_user.host", marker}).value_or(""), "4242\n");
    EXPECT_NE(RunOracle({"jq", "-r", ".brantovale_user.name", marker}).value_or("").find(" on "), std::string::npos);
  }
  // A second open from this computer passes.
  EXPECT_TRUE(CheckDocumentInUse(here, inside, holder));
  RemoveInUseMarker(here, inside);
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(InUseMarkerTest, AnotherComputersMarkerRefusesTheOpenWithItsHolder) {
  const DropboxInfo here = DropboxInfo::Read(info);
  const std::string inside = dropbox + "/Books.brantovale";
  // Host 7 differs from 4242, so the first two are refused by number, with and without a name; the
  // third cannot be parsed and is refused as well.
  const struct {
    const char* marker;
    const char* holder;
  } cases[] = {
      {R"({ "brantovale_user": { "host": 7, "name": "ann on desk" } })", "ann on desk"},
      {R"({ "brantovale_user": { "host": 7 } })", "Unknown"},
      {"{ broken", "Unknown"},
  };
  for (const auto& c : cases) {
    Write(InUseMarkerPath(inside), c.marker);
    // Declared inside the loop so that a name left from one case cannot satisfy the next.
    std::string holder;
    EXPECT_FALSE(CheckDocumentInUse(here, inside, holder)) << c.marker;
    EXPECT_EQ(holder, c.holder) << c.marker;
  }
}

TEST_F(InUseMarkerTest, TheWindowedOpenWritesTheMarkerAndTheCloseDeletesIt) {
  // HOME has to be changed before the first open, because the Dropbox details are read then and
  // kept for the later one.
  const ScopedVariable home("HOME", folder);
  fs::create_directories(folder + "/.dropbox");
  fs::copy_file(info, folder + "/.dropbox/info.json");
  path = dropbox + "/Books.brantovale";
  NewClosed();
  options.frontEnd = DocumentFrontEnd::kWindowed;
  ASSERT_TRUE(Open().opened);
  EXPECT_TRUE(fs::exists(InUseMarkerPath(path)));
  ASSERT_TRUE(CloseDocument(true));
  EXPECT_FALSE(fs::exists(InUseMarkerPath(path)));

  // Written after the close has deleted this computer's own marker, so the second open finds host
  // 7 and is refused.
  Write(InUseMarkerPath(path), R"({ "brantovale_user": { "host": 7, "name": "ann on desk" } })");
  EXPECT_FALSE(Open().opened);
  EXPECT_FALSE(LocalDocumentIsOpen());
  EXPECT_TRUE(fs::exists(InUseMarkerPath(path))) << "another computer's marker stays";
}

}  // namespace
