// The recent-documents list: newest first, at most ten, kept in the preferences' blob as
// 'RecF' 1..n with nothing left above the last entry.
#include "documents/recent_documents.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "documents/global_preferences.h"
#include "foundation/app_flags.h"
#include "foundation/blob_list.h"
#include "foundation/num_formatter.h"
#include "foundation/process_state.h"
#include "storage/settings_key.h"

namespace {

const FourCharCode kRecF = MakeFourCharCode("RecF");

// Runs each test with an installed, empty list and preferences made from an empty settings folder.
class RecentDocumentsTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    StartNumFormatter();
    // Removes settings from earlier runs, whose stored entries could otherwise turn up in the
    // list.
    std::filesystem::remove_all(SettingsFolder());
    // Comes before the preferences object is made, because LoadRecentList ignores the stored
    // entries while no list exists.
    InstallRecentDocumentsList();
    gGlobalPrefs = new CGlobalPrefs(SettingsFilePath(), CredentialsFilePath());
  }
  void TearDown() override {
    gGlobalPrefs->Dispose();
    // Store looks at this pointer, so it must not keep pointing at the disposed object.
    gGlobalPrefs = nullptr;
    ResetProcessState();
  }
  static std::string Path(int n) { return "/home/u/Documents/Shop" + std::to_string(n) + ".brantovale"; }
};

}  // namespace

TEST_F(RecentDocumentsTest, NewestFirstAtMostTenWithoutDuplicates) {
  for (int n = 1; n <= 11; ++n) SaveRecentDocument(Path(n));
  ASSERT_EQ(RecentDocumentsList().size(), 10u);
  EXPECT_EQ(RecentDocumentPath(1), Path(11));
  EXPECT_EQ(RecentDocumentPath(10), Path(2));  // the eleventh dropped the oldest
  EXPECT_EQ(RecentDocumentPath(11), "");
  SaveRecentDocument(Path(5));  // reopened: moves to the top, no copy
  EXPECT_EQ(RecentDocumentPath(1), Path(5));
  EXPECT_EQ(RecentDocumentPath(2), Path(11));
  EXPECT_EQ(RecentDocumentsList().size(), 10u);
  // The list is now 5, 11, 10, 9 and so on; without 11, entry 10 moves up to second place.
  RemoveRecentDocument(Path(11));
  EXPECT_EQ(RecentDocumentPath(2), Path(10));
  EXPECT_EQ(RecentDocumentsList().size(), 9u);
}

TEST_F(RecentDocumentsTest, TheStoredFormKeepsNothingAboveTheLastEntry) {
  for (int n = 1; n <= 10; ++n) SaveRecentDocument(Path(n));
  CBlobList* map = gGlobalPrefs->resourceMap;
  ASSERT_NE(map->FindResource(kRecF, 10), nullptr);
  // Leaves 10, 9, 8, 7, 6 under ids 1 to 5, so id 6 must be gone.
  for (int n = 1; n <= 5; ++n) RemoveRecentDocument(Path(n));
  EXPECT_NE(map->FindResource(kRecF, 5), nullptr);
  EXPECT_EQ(map->FindResource(kRecF, 6), nullptr);
  // Read back as the next run does: the same entries in the same order.
  SaveRecentDocument(Path(7));
  // Loading clears the list in memory first, so the comparison below sees only what was stored.
  LoadRecentList(gGlobalPrefs);
  EXPECT_EQ(RecentDocumentsList(), (std::vector<std::string>{Path(7), Path(10), Path(9), Path(8), Path(6)}));
}

TEST_F(RecentDocumentsTest, ServerEntriesAndLinksGiveTheirDisplayNames) {
  SaveRecentDocument(Path(1));
  SaveRecentServerDocument("Books server", "brantovale://books.example.com:5600/Shop");
  SaveRecentDocument("brantovale://now.example.com/Farm");
  EXPECT_TRUE(IsServerEntry(RecentDocumentPath(1)));
  EXPECT_FALSE(IsServerEntry(Path(1)));
  // Newest first: the link gives its whole text, the server entry only the part before the tab,
  // and the local file is left out.
  EXPECT_EQ(GetRecentServerDocuments(), "brantovale://now.example.com/Farm;Books server");
}

// Uses no fixture, since the fixture would install the list; the reset removes one left by an
// earlier test.
TEST(RecentDocumentsUninstalledTest, SavingBeforeTheListExistsChangesNothing) {
  ResetProcessState();
  SaveRecentDocument("/home/u/a.brantovale");
  EXPECT_TRUE(RecentDocumentsList().empty());
}
