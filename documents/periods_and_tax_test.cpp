/*
 * Checks that the periods object and tax table read the global document settings once created and
 * let go of them once disposed. It then puts a period change through a recording session, a
 * simulated crash and a headless restore, and expects it back in the period table.
 */
#include "documents/periods_and_tax.h"

#include <gtest/gtest.h>

#include "documents/global.h"
#include "records/tax_rate.h"
#include "storage/session_restore_test_util.h"

namespace {

class PeriodsAndTaxTest : public session_test::SessionDocumentTest {
 protected:
  void TearDown() override {
    // The two objects go first, since they read from gGlobal, which is put back to its defaults
    // two steps later.
    DisposePeriodsAndTaxTab();
    Discard();
    gGlobal->SetDefaults();
    SessionDocumentTest::TearDown();
  }
  // A working copy with a recording session over gGlobal's areas.
  void OpenWithSession() {
    OpenCopy();
    session = new CSession(fs);
    session->sessionReference = session_test::kReference;
    gGlobal->RegisterAreas(*session);
    gSession = session;
  }
};

TEST_F(PeriodsAndTaxTest, TheObjectsAreBoundToTheGlobalsAndInstalled) {
  CreatePeriodsAndTaxTab();
  CreatePeriodsAndTaxTab();  // a second call replaces the first objects
  ASSERT_NE(gPeriods, nullptr);
  ASSERT_NE(gTaxTab, nullptr);
  EXPECT_EQ(CPeriods::Installed(), gPeriods);
  EXPECT_EQ(&gPeriods->Block(), &gGlobal->Periods());
  EXPECT_EQ(&DocumentTaxTable(), static_cast<MTaxTable*>(gTaxTab));

  gGlobal->SetChar(kCharCountryLetter, 'A');
  gGlobal->SetText("documentSublocale", "QC");
  gGlobal->SetText("pstSuspenseAccount", "2-1500");
  EXPECT_EQ(TaxDocumentSettings().CountryLetter(), 'A');
  EXPECT_EQ(TaxDocumentSettings().Sublocale(), "QC");
  EXPECT_EQ(TaxDocumentSettings().PstSuspenseAccount(), "2-1500");

  DisposePeriodsAndTaxTab();
  EXPECT_EQ(gPeriods, nullptr);
  EXPECT_EQ(gTaxTab, nullptr);
  EXPECT_EQ(CPeriods::Installed(), nullptr);
  // gGlobal still holds 'A' here, so the 'N' shows that the tax settings no longer read from it.
  EXPECT_EQ(TaxDocumentSettings().CountryLetter(), 'N');
  DisposePeriodsAndTaxTab();  // nothing left: harmless
}

TEST_F(PeriodsAndTaxTest, AJournalledPeriodChangeReplaysIntoThePeriodTable) {
  OpenWithSession();
  ASSERT_TRUE(session->StartSession());
  CreatePeriodsAndTaxTab();
  gPeriods->SetDefaults();
  gPeriods->Block().CurrentPeriod = 105;
  gGlobal->WriteArea(kPeriodBlockArea);
  Crash();

  // Wipes the value from memory, so the 105 expected at the end can only come from the replay.
  gGlobal->SetDefaults();
  gGlobal->DecodePeriods();
  ASSERT_EQ(gPeriods->Current(), 0);
  OpenWithSession();
  ASSERT_EQ(RestoreSessionHeadless(*session), kRestoreReplayed);
  gGlobal->DecodePeriods();
  EXPECT_EQ(gPeriods->Current(), 105);
  EXPECT_EQ(gPeriods->PeriodsPerYear(), 12);
  Str255 name;
  EXPECT_EQ(PStrToString(gPeriods->GetPeriodName(103, name)), "P3");
}

}  // namespace
