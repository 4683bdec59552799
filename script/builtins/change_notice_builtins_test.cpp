// NotifyChanged on a real document: the named tables' change counters move once per
// mention and only their open windows and lists refresh (lightly, as for a change another user made);
// names that are no table are ignored; no argument, or one that fails, raises its error.
#include "script/builtins/change_notice_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/change_notices.h"
#include "script/builtins/book_document_test_util.h"

namespace {

// An open view of a table that counts its refreshes: a window of a form, or a list.
class CCountingView : public MChangeListener {
 public:
  CCountingView(const char* formName, const char* list, std::int16_t table) {
    form = formName;
    listName = list;
    listTable = table;
    AddChangeListener(this);
  }
  ~CCountingView() override { RemoveChangeListener(this); }
  void RefreshForChange(EChangeRefresh how) override { refreshes.push_back(how); }
  std::vector<EChangeRefresh> refreshes;
};

class NotifyChangedTest : public book_test::BookDocumentTest {};

TEST_F(NotifyChangedTest, NamedTablesCountAndRefreshTheirListsOnly) {
  CCountingView names("F_NAMELIST", "", kNameTable);
  CCountingView accounts("", "Accounts", kAccountTable);
  const double nameCount = Number("GetFileChangeCount(\"Name\")");
  const double accountCount = Number("GetFileChangeCount(\"Account\")");
  EXPECT_EQ(Error("NotifyChanged(\"name\", \"NoSuchTable\", \"\")"), 0);
  EXPECT_EQ(Number("GetFileChangeCount(\"Name\")"), nameCount + 1);
  EXPECT_EQ(Number("GetFileChangeCount(\"Account\")"), accountCount);
  EXPECT_EQ(names.refreshes, std::vector<EChangeRefresh>{EChangeRefresh::kLight});
  EXPECT_TRUE(accounts.refreshes.empty());

  EXPECT_EQ(Error("NotifyChanged(\"Name\", \"Account\", \"Name\")"), 0);
  EXPECT_EQ(Number("GetFileChangeCount(\"Name\")"), nameCount + 2);  // one flag per table
  EXPECT_EQ(Number("GetFileChangeCount(\"Account\")"), accountCount + 1);
  EXPECT_EQ(names.refreshes.size(), 2u);
  EXPECT_EQ(accounts.refreshes.size(), 1u);
}

TEST_F(NotifyChangedTest, Errors) {
  ExpectErrors({{"NotifyChanged()", kErrWrongArgumentCount}, {"NotifyChanged(\"Name\", Abs())", kErrWrongArgumentCount}});
}

}  // namespace
