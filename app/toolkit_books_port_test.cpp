// The toolkit's port to the books as the program installs it: the open document's
// preferences by key (a boolean, a key of another type, an unknown key), the date picker's
// mode and the history periods' badges; the neutral port before the composition root runs.
#include "app/toolkit_books_port.h"

#include <gtest/gtest.h>

#include <string>

#include "app/composition_root.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/global_preferences.h"

namespace {

class ToolkitBooksPortTest : public document_test::DocumentTest {
 protected:
  static void SetPreference(const char (&key)[5], std::int16_t value, bool isShort) {
    const PrefKeyInfo* info = FindPrefKey(MakeFourCharCode(key));
    ASSERT_NE(info, nullptr) << key;
    if (isShort) PreferencesOf(*gGlobal).SetShort(info->offset, value);
    else PreferencesOf(*gGlobal).SetBoolean(info->offset, value != 0);
  }
};

TEST_F(ToolkitBooksPortTest, PreferencesAnswerByKeyAndOnlyTheProgramsPortReadsThem) {
  SetPreference("cksl", 1, false);
  SetPreference("dPik", 2, true);
  InstallToolkitBooks(nullptr);
  EXPECT_FALSE(ToolkitBooks().PreferenceOn("cksl")) << "the neutral port reads no document";
  EXPECT_EQ(ToolkitBooks().DatePickerMode(), 0);

  InstallProgramServices();
  const struct {
    const char* key;
    bool on;
  } cases[] = {{"cksl", true}, {"uses", true}, {"dPik", false}, {"none", false}, {"", false}};
  SetSessionJournal(true);
  for (const auto& c : cases) EXPECT_EQ(ToolkitBooks().PreferenceOn(c.key), c.on) << c.key;
  SetPreference("cksl", 0, false);
  EXPECT_FALSE(ToolkitBooks().PreferenceOn("cksl"));
  EXPECT_EQ(ToolkitBooks().DatePickerMode(), 2);
}

TEST_F(ToolkitBooksPortTest, HistoryPeriodLinesAreBadgedOnlyWithTheDocumentsPeriods) {
  InstallProgramServices();
  CloseDocument(false);
  EXPECT_EQ(ToolkitBooks().HistoryPeriodBadge(1), "");
  New();
  bool thisYear = false;
  for (int n = 1; n <= 40; ++n) thisYear = thisYear || ToolkitBooks().HistoryPeriodBadge(n) == "TY";
  EXPECT_TRUE(thisYear) << "a line of this year's periods";
}

}  // namespace
