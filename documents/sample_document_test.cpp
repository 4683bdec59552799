// The sample link without windows: the copy made from the sample-document resource (here a
// real gzip, made by gzip, of a document this test made), the after-steps of a fresh copy,
// and a user's copy that is opened as it is.
#include "documents/sample_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "documents/document_test_util.h"
#include "platform/embedded_resources.h"
#include "platform/testing/run_tool.h"

namespace {

namespace fs = std::filesystem;

class SampleDocumentTest : public document_test::DocumentTest {
 protected:
  // Registers bytes as the sample-document resource; they live as long as the program.
  static void RegisterSample(const std::string& bytes) {
    static std::string kept[8];
    static int next = 0;
    std::string& held = kept[next++ % 8];
    held = bytes;
    RegisterEmbeddedResource(kSampleResourceType, kSampleResourceId, held.data(), held.size());
  }

  // The opener of the sample link: the document lifecycle's open, noting whether the copy
  // was fresh while it opened.
  SampleOpener Opener() {
    return [this](const std::string& at) {
      freshWhileOpening = FreshSampleCopy();
      return OpenDocument(at.c_str(), options).opened;
    };
  }

  bool freshWhileOpening = false;
};

TEST_F(SampleDocumentTest, AFreshCopyIsMadeOnceAndAUsersCopyIsOpenedAsItIs) {
  if (!HaveTool("gzip")) GTEST_SKIP() << "gzip is not installed";
  NewClosed();
  const std::optional<std::string> packed = RunOracle({"gzip", "-c", path});
  ASSERT_TRUE(packed.has_value());
  RegisterSample(*packed);
  const std::string sample = SampleDocumentPath();
  EXPECT_EQ(fs::path(sample).filename(), "Duvi Widgets Zint.brantovale");
  for (const std::string& made : {sample, SampleDocumentPath("Second.brantovale")}) fs::remove(made);

  ASSERT_TRUE(OpenSampleDocument("", Opener()));
  EXPECT_TRUE(freshWhileOpening);
  EXPECT_FALSE(FreshSampleCopy());
  // The after-steps, saved: they hold in the file itself.
  ASSERT_TRUE(CloseDocument(false));
  ASSERT_TRUE(OpenDocument(sample.c_str(), options).opened);
  EXPECT_EQ(gGlobal->Long(kLongLastBackup), std::int32_t(MakeDate(31, 12, 2036)));
  EXPECT_EQ(gGlobal->Long(kLongFixedDateMarker), -1);
  EXPECT_EQ(DateToday(false), MakeDate(31, 1, 2025));
  EXPECT_NE(DateToday(true), MakeDate(31, 1, 2025));
  // The user's change survives the next sample link.
  gGlobal->SetLong(kLongLastBackup, 12345);
  gGlobal->SetText("name", "My Widgets");
  ASSERT_TRUE(CloseDocument(true));
  ASSERT_TRUE(OpenSampleDocument("", Opener()));
  EXPECT_FALSE(freshWhileOpening);
  EXPECT_EQ(gGlobal->Long(kLongLastBackup), 12345);
  EXPECT_EQ(gGlobal->Text("name"), "My Widgets");
  ASSERT_TRUE(CloseDocument(true));

  // A parameter names another file of the data folder.
  ASSERT_TRUE(OpenSampleDocument("Second.brantovale", Opener()));
  EXPECT_TRUE(freshWhileOpening);
  EXPECT_TRUE(fs::exists(SampleDocumentPath("Second.brantovale")));
}

TEST_F(SampleDocumentTest, ADamagedResourceLeavesNoFileAndOpensNothing) {
  for (const std::string& bytes : {std::string("not a gzip file at all"), std::string("\x1f\x8b\x08\x08garbage", 12)}) {
    RegisterSample(bytes);
    bool asked = false;
    EXPECT_FALSE(OpenSampleDocument("Damaged.brantovale", [&](const std::string&) { return asked = true; }));
    EXPECT_FALSE(asked);
    EXPECT_FALSE(fs::exists(SampleDocumentPath("Damaged.brantovale")));
  }
}

// The sample's reports go into the custom reports folder beside the open document; a file
// already there is the user's and stays, and a name that would leave the folder is not
// written.
TEST_F(SampleDocumentTest, ReportsAreInstalledBesideTheDocumentKeepingTheUsersFiles) {
  static const std::string profit = "profit report", sheet = "sheet report", escape = "escape";
  RegisterEmbeddedResource(kSampleReportResourceType, "Profit.crep", profit.data(), profit.size());
  RegisterEmbeddedResource(kSampleReportResourceType, "Sheet.crep", sheet.data(), sheet.size());
  RegisterEmbeddedResource(kSampleReportResourceType, "../Escape.crep", escape.data(), escape.size());
  ASSERT_NO_FATAL_FAILURE(New());
  const fs::path reports = fs::path(path).parent_path() / "Brantovale Custom Plug-Ins" / "Reports";
  fs::create_directories(reports);
  std::ofstream(reports / "Sheet.crep") << "mine";
  EXPECT_EQ(InstallSampleReports(), 1);
  const auto read = [](const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  EXPECT_EQ(read(reports / "Profit.crep"), profit);
  EXPECT_EQ(read(reports / "Sheet.crep"), "mine");
  EXPECT_FALSE(fs::exists(reports.parent_path() / "Escape.crep"));
  EXPECT_EQ(InstallSampleReports(), 0);  // nothing new the second time
}

}  // namespace
