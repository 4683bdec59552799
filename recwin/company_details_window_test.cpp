// The Company Details window over the sample: it shows the company block, labels the
// registration numbers by country, stores the fields cut to their sizes, and renaming the
// company renames the pictures folder (the old name stays when the folder cannot be
// renamed, and the user is told).
#include "recwin/company_details_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "documents/global.h"
#include "dialogs/recwin_test_books.h"
#include "storage/plugin_folders.h"

namespace {

enum : std::int16_t { E_COMPANY = 5, E_ADDR1 = 6, E_STATE = 9, T_TAX = 21, T_ACN = 31, E_ACN = 32, E_REMIT = 43 };

TEST(CompanyRegistrationLabels, FollowTheCountryType) {
  struct Case { int type; const char* tax; const char* company; bool hide; } cases[] = {
      {0, "GST#", "IRD#", false},   {1, "A.B.N.", "A.C.N.", false}, {2, "VAT#", "Co.Reg#", false},
      {12, "VAT#", "Co.Reg#", false}, {3, "GST#", "IRS#:", false}, {13, "TPIN", "", true},
      {9, "GST#", "Co.Reg#", false},
  };
  for (const Case& c : cases) {
    // The layout's company text differs from the fixed "Co.Reg#", so type 9 shows that the
    // layout's text was not used.
    const RegistrationLabels labels = RegistrationLabelsFor(c.type, "GST#", "A.C.N.");
    EXPECT_EQ(labels.tax, c.tax) << c.type;
    EXPECT_EQ(labels.company, c.company) << c.type;
    EXPECT_EQ(labels.hideCompany, c.hide) << c.type;
  }
}

class CompanyDetailsWindowTest : public recwin_test::RecordWindowTest {
 protected:
  // The act callback works on the open form. Tests that save press the default button in it; the
  // cancel test leaves the form to the escape key.
  bool Run(const std::function<void(CCompanyForm&)>& act, int key) {
    return RunAnswering<CCompanyForm>(act, key, [] { return RunCompanyDetails(); });
  }
};

TEST_F(CompanyDetailsWindowTest, OkStoresTheDetailsAndRenamesThePicturesFolder) {
  // Without an existing pictures folder RenamePicturesFolder returns early and nothing would be
  // moved.
  ASSERT_TRUE(EnsureCustomPluginsFolder());
  // Taken before the form runs, because the same call gives the new path once the name has
  // changed.
  const std::string oldFolder = PlugInFolderSpec(PlugInFolder::Pictures).GetPathString();
  ASSERT_TRUE(std::filesystem::is_directory(oldFolder));
  const std::string oldName = gGlobal->Text("name");
  ASSERT_TRUE(Run(
      [&](CCompanyForm& form) {
        EXPECT_EQ(form.GetTextString(E_COMPANY), oldName);
        // The slash is kept in the stored name but cannot stand in a folder name, where a hyphen
        // is expected below.
        form.SetTextString(E_COMPANY, "North Mill/Sales");
        form.SetTextString(E_STATE, "NSWX");
        form.SetTextString(E_ADDR1, "1 Mill Lane");
        // Longer than the field's limit, so 79 of the 100 characters should remain.
        form.SetTextString(E_REMIT, std::string(100, 'r'));
        form.HitDefaultButton();
      },
      VK_ESCAPE));
  EXPECT_EQ(gGlobal->Text("name"), "North Mill/Sales");
  EXPECT_EQ(gGlobal->Text("state"), "NSW") << "three characters at most";
  EXPECT_EQ(gGlobal->Text("addr1"), "1 Mill Lane");
  EXPECT_EQ(gGlobal->Text("remit_msg"), std::string(79, 'r'));
  const std::string newFolder = PlugInFolderSpec(PlugInFolder::Pictures).GetPathString();
  EXPECT_NE(newFolder, oldFolder);
  EXPECT_EQ(std::filesystem::path(newFolder).filename().string(), "Pictures for North Mill-Sales");
  EXPECT_TRUE(std::filesystem::is_directory(newFolder));
  // The old folder must be gone, which tells a real rename from a second folder made beside it.
  EXPECT_FALSE(std::filesystem::exists(oldFolder));
  ExpectHealthy();
}

TEST_F(CompanyDetailsWindowTest, AFolderThatCannotBeRenamedKeepsTheOldName) {
  ASSERT_TRUE(EnsureCustomPluginsFolder());
  const std::string oldName = gGlobal->Text("name");
  const std::string folder = PlugInFolderSpec(PlugInFolder::Pictures).GetPathString();
  const std::string parent = std::filesystem::path(folder).parent_path().string();
  // A file already holds the new folder's name.
  std::filesystem::create_directories(parent + "/Pictures for Taken Name");
  // The inner folder matters: POSIX rename may replace an empty directory but fails on one with
  // contents, so this entry is what forces the failure.
  std::filesystem::create_directories(parent + "/Pictures for Taken Name/full");
  ASSERT_TRUE(Run(
      [&](CCompanyForm& form) {
        form.SetTextString(E_COMPANY, "Taken Name");
        // A second field is changed along with the name to show that After goes on storing the
        // rest when the rename fails.
        form.SetTextString(E_ADDR1, "2 Mill Lane");
        form.HitDefaultButton();
      },
      VK_ESCAPE));
  // The form held "Taken Name", so finding the old name here shows that After stored the name it
  // fell back to.
  EXPECT_EQ(gGlobal->Text("name"), oldName);
  EXPECT_EQ(gGlobal->Text("addr1"), "2 Mill Lane") << "the other details are saved";
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(AlertShown("The company name was not changed"));
}

TEST_F(CompanyDetailsWindowTest, CancelLeavesTheDetailsAlone) {
  const std::string oldName = gGlobal->Text("name");
  // The name is typed into the form only; gGlobal is written in After, which must not run when the
  // window is cancelled, and the false result tells the caller that nothing was stored.
  EXPECT_FALSE(Run([&](CCompanyForm& form) { form.SetTextString(E_COMPANY, "Someone Else"); }, VK_ESCAPE));
  EXPECT_EQ(gGlobal->Text("name"), oldName);
}

}  // namespace
