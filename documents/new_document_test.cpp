// New document files: created, closed and opened again with their first periods, period
// names and year names; periods opened up to a later date; a file in the way replaced; a
// failure leaving nothing open and no file.
#include "documents/new_document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "documents/document_open.h"
#include "documents/document_session.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "foundation/dates.h"
#include "storage/file_spec.h"
#include "storage/file_system.h"

namespace {

using document_test::DocumentTest;

// A Pascal string holds its length in byte 0 and its characters from byte 1.
std::string Text(ConstStr255Param text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

// Reads the names from the general data's period block, not through gPeriods, so it shows what the
// reopened document holds.
std::vector<std::string> PeriodNames() {
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back(Text(gGlobal->Periods().PeriodNames[i].data()));
  return names;
}

// Year numbers start at 0, the year before the one that ends at yearEnd.
std::vector<std::string> YearNames(int count) {
  std::vector<std::string> names;
  for (int year = 0; year < count; ++year) {
    Str255 name = {0};
    names.push_back(Text(gPeriods->GetYearName(year, name)));
  }
  return names;
}

class NewDocumentTest : public DocumentTest {
 protected:
  // Uses the fixture's current path, so a test picks another target by changing path first.
  OSErr Create(Date1904 yearEnd, Date1904 upTo) {
    CFileSpec spec;
    spec.SetPath(path.c_str());
    return CreateDocumentFile(spec, yearEnd, upTo);
  }
};

TEST_F(NewDocumentTest, CreatedDocumentReopensWithItsFirstPeriods) {
  struct Case {
    const char* what;
    Date1904 yearEnd;
    std::vector<std::string> periods;
    std::vector<std::string> years;
  };
  // The two year ends take the two branches of the year naming: a split year such as 2023/24 and a
  // plain calendar year.
  const Case cases[] = {
      {"year ending March",
       MakeDate(31, 3, 2024),
       {"Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", "Jan", "Feb", "Mar"},
       {"2022/23", "2023/24", "2024/25"}},
      {"calendar year",
       MakeDate(31, 12, 2023),
       {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
       {"2022", "2023", "2024"}},
  };
  // Both rounds use the same path, so the second one also replaces the document left by the first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With upTo equal to yearEnd no further period is opened, and 112 stays current.
    ASSERT_EQ(Create(c.yearEnd, c.yearEnd), noErr);
    EXPECT_EQ(gFileSys, nullptr);
    ASSERT_TRUE(Open().opened);
    EXPECT_EQ(gPeriods->Current(), 112);
    EXPECT_EQ(gPeriods->EndDate(112), c.yearEnd);
    EXPECT_EQ(PeriodNames(), c.periods);
    EXPECT_EQ(YearNames(3), c.years);
    // Creation turns the log off while it works; this shows that it was on again when the document
    // was saved.
    EXPECT_TRUE(gGlobal->Boolean(kBooleanActivityLog));
    EXPECT_FALSE(gGlobal->Text("documentUUID").empty());
    ASSERT_TRUE(CloseDocument(false));
  }
}

TEST_F(NewDocumentTest, PeriodsAreOpenedUpToTheDateGiven) {
  // 15 June falls after the ends of 201 (30 April) and 202 (31 May), so opening goes on to 203,
  // which ends on 30 June.
  ASSERT_EQ(Create(MakeDate(31, 3, 2024), MakeDate(15, 6, 2024)), noErr);
  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(gPeriods->Current(), 203);
  EXPECT_EQ(gPeriods->EndDate(112), MakeDate(31, 3, 2024));
  EXPECT_EQ(gPeriods->EndDate(201), MakeDate(30, 4, 2024));
  EXPECT_EQ(gPeriods->EndDate(203), MakeDate(30, 6, 2024));
  // Period 112 counts as open too, next to 201, 202 and 203.
  EXPECT_EQ(gGlobal->Periods().OpenCount, 4);
  // The set-up names only years 0 to 2 itself; the fourth name has to come from the opening of
  // periods in year 2.
  EXPECT_EQ(YearNames(4), (std::vector<std::string>{"2022/23", "2023/24", "2024/25", "2025/26"}));
}

TEST_F(NewDocumentTest, FileInTheWayIsReplacedAndFailuresLeaveNothing) {
  // Plain text in the way must be deleted, not opened as a document.
  std::ofstream(path) << "not a document";
  ASSERT_EQ(Create(MakeDate(31, 3, 2024), MakeDate(31, 3, 2024)), noErr);
  ASSERT_TRUE(Open().opened);
  ASSERT_TRUE(CloseDocument(false));

  // Nothing creates this folder, so no old file is removed and the new document itself fails to
  // open, before any set-up.
  path = folder + "/missing/Books.brantovale";
  EXPECT_NE(Create(MakeDate(31, 3, 2024), MakeDate(31, 3, 2024)), noErr);
  EXPECT_EQ(gFileSys, nullptr);
  EXPECT_EQ(gSession, nullptr);
  EXPECT_TRUE(TableObjectsAbsent());
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
