// The Finalise GST window's rules: the second holding account by region (Quebec's QST,
// Australia's WET), the guide box, what Finalise and Don't Finalise enable, when OK may be
// clicked, the result and what the document keeps; the setup read from a document.
#include "accounting/gst_finalise.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "accounting/books_test_util.h"
#include "accounting/gst_test_util.h"

namespace {

// Ledgers by code: each named once except "2290-", named twice.
int Ledgers(const std::string& code) {
  // The empty code and any other unlisted code count zero ledgers, so a row below can make an
  // account invalid by using "9999" or "".
  static const std::map<std::string, int> known = {{"2280", 1}, {"2285", 1}, {"2290", 2}};
  const auto found = known.find(code);
  return found == known.end() ? 0 : found->second;
}

SGSTFinaliseSetup Offered(bool quebec, bool wet, bool combined = false, bool guide = true) {
  SGSTFinaliseSetup setup;
  setup.gstAccount = "2280";
  setup.qstAccount = "2285";
  setup.quebec = quebec;
  setup.wet = wet;
  setup.combinedTax = combined;
  setup.guide = guide;
  // The journal box is remembered in every setup built here, so choosing Finalise ticks it at
  // once. A test that needs it off has to call SetJournal(false) afterwards.
  setup.rememberedJournal = true;
  return setup;
}

TEST(GSTFinaliseStateTest, TheSecondHoldingAccountShowsByRegion) {
  struct Case {
    const char* name;
    SGSTFinaliseSetup setup;
    bool journalHelp, second;
    const char* label;
    bool secondEditable;  // with Finalise and the journal box on
  };
  // The journal help gives way only in Quebec; Australia with WET shows it together with the
  // second account. The two Quebec rows differ in combined tax alone, which decides whether the
  // second account can be edited, not whether it is shown.
  const Case cases[] = {
      {"elsewhere", Offered(false, false), true, false, "", false},
      {"Quebec", Offered(true, false), false, true, "and QST holding account:", false},
      {"Quebec with combined tax", Offered(true, false, true), false, true, "and QST holding account:", true},
      {"Australia with WET", Offered(false, true), true, true, "and WET holding account:", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGSTFinaliseState state(c.setup);
    EXPECT_EQ(state.Shown(kGSTJournalHelp), c.journalHelp);
    for (std::int16_t item : {kGSTSecondLabel, kGSTSecondName, kGSTSecondAccount})
      EXPECT_EQ(state.Shown(item), c.second) << item;
    EXPECT_EQ(state.SecondLabel(), c.label);
    // Editability can be asked only after this, because under Don't Finalise the second account is
    // disabled in every region.
    state.ChooseFinalise(true);
    // Stops the row here when the box is off, since the two checks that follow are meant for a
    // ticked journal box.
    ASSERT_TRUE(state.Journal()) << "the remembered journal box";
    EXPECT_EQ(state.Enabled(kGSTSecondAccount), c.secondEditable);
    EXPECT_EQ(state.Enabled(kGSTSecondName), c.secondEditable);
  }
}

TEST(GSTFinaliseStateTest, DontFinaliseDisablesEverythingAndAnswersNothing) {
  // With WET the second account is shown and editable once Finalise is chosen, so a disabled item
  // below is the work of Don't Finalise and not of the region.
  CGSTFinaliseState state(Offered(false, true));
  // It opens on Don't Finalise.
  EXPECT_FALSE(state.Finalise());
  EXPECT_EQ(state.OKTitle(), "Don\u2019t Finalise");
  for (std::int16_t item : {kGSTJournalBox, kGSTHoldingName, kGSTHoldingAccount, kGSTGuideBox, kGSTGuideHelp,
                            kGSTSecondLabel, kGSTSecondName, kGSTSecondAccount})
    EXPECT_FALSE(state.Enabled(item)) << item;
  state.SetJournal(true);
  state.SetGuide(true);
  EXPECT_FALSE(state.Journal());

  // Finalise, journal and guide on, then back to Don't Finalise: everything off again.
  state.ChooseFinalise(true);
  EXPECT_EQ(state.OKTitle(), "Finalise");
  state.SetGuide(true);
  // ChooseFinalise(true) brought the journal box back from the remembered state, although the
  // earlier SetJournal(true) was refused.
  EXPECT_TRUE(state.Enabled(kGSTHoldingAccount));
  // Proves that the guide was on, so that the false printGuide after switching back is a real
  // change.
  EXPECT_TRUE(state.Choice().printGuide);
  state.ChooseFinalise(false);
  EXPECT_FALSE(state.Journal());
  const SGSTFinaliseChoice choice = state.Choice();
  EXPECT_FALSE(choice.finalise);
  EXPECT_FALSE(choice.makeJournal);
  EXPECT_FALSE(choice.printGuide);
  EXPECT_TRUE(state.OKEnabled(Ledgers));
}

TEST(GSTFinaliseStateTest, OKWaitsForHoldingAccountsThatNameOneLedger) {
  struct Case {
    const char* name;
    SGSTFinaliseSetup setup;
    const char* first;
    const char* second;
    bool journal;
    bool ok;
  };
  const Case cases[] = {
      {"no journal, no account needed", Offered(false, false), "", "", false, true},
      {"one ledger", Offered(false, false), "2280", "", true, true},
      {"no ledger", Offered(false, false), "9999", "", true, false},
      {"two ledgers", Offered(false, false), "2290", "", true, false},
      {"WET needs the second too", Offered(false, true), "2280", "9999", true, false},
      {"WET with both", Offered(false, true), "2280", "2285", true, true},
      // Quebec without combined tax: the second account cannot be edited, so it never holds OK.
      {"Quebec, second dimmed", Offered(true, false), "2280", "", true, true},
      {"Quebec with combined tax", Offered(true, false, true), "2280", "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGSTFinaliseState state(c.setup);
    // Must come before SetJournal, which is refused while Don't Finalise is chosen.
    state.ChooseFinalise(true);
    // Set in both directions: the setup remembers a ticked box, so the "no journal" row has to
    // clear it.
    state.SetJournal(c.journal);
    state.SetAccount(kGSTHoldingAccount, c.first);
    // Called for every region, also where the second account is hidden or dimmed. In the dimmed
    // Quebec row the empty code names zero ledgers and OK is still allowed; with combined tax the
    // same empty code refuses it.
    state.SetAccount(kGSTSecondAccount, c.second);
    EXPECT_EQ(state.OKEnabled(Ledgers), c.ok);
    // The result follows the box even in rows where OK is refused, so Choice says nothing about
    // whether the accounts are valid; that answer comes from OKEnabled.
    EXPECT_EQ(state.Choice().makeJournal, c.journal);
  }
}

TEST(GSTFinaliseStateTest, WithoutAGuideTheGuideBoxNeverShows) {
  CGSTFinaliseState state(Offered(false, false, false, false));
  EXPECT_FALSE(state.Shown(kGSTGuideBox));
  EXPECT_FALSE(state.Shown(kGSTGuideHelp));
  state.ChooseFinalise(true);
  // Finalise is already chosen here, so the false printGuide below comes from the setup having no
  // guide and not from the radio buttons.
  state.SetGuide(true);
  EXPECT_FALSE(state.Choice().printGuide);
}

// ---- Against a document ----

// The document's settings: its region and holding accounts, kept by the window.
class CFinaliseSettings : public gst_test::CSettings, public MGSTFinaliseSettings {
 public:
  std::string Sublocale() override { return sublocale; }
  std::string GstSuspenseAccount() override { return gst; }
  std::string QstSuspenseAccount() override { return qst; }
  // The setters write the same strings that the getters return, so what ApplyGSTFinalise stores is
  // what the next CurrentGSTFinaliseSetup reads.
  void SetGstSuspenseAccount(const std::string& account) override { gst = account; }
  void SetQstSuspenseAccount(const std::string& account) override { qst = account; }
  bool JournalRemembered() override { return journal; }
  void SetJournalRemembered(bool on) override { journal = on; }
  std::string sublocale, gst = "2280", qst;
  bool journal = false;
};

class GSTFinaliseDocumentTest : public gst_test::GSTBooksTest {
 protected:
  void SetUp() override {
    GSTBooksTest::SetUp();
    // One object is installed behind both interfaces: the setup reads through the first and
    // ApplyGSTFinalise writes through the second.
    SetTaxDocumentSettings(&finalise);
    SetGSTFinaliseSettings(&finalise);
  }
  void TearDown() override {
    // The installed pointer refers to a member of this fixture, so it is dropped before the
    // fixture is destroyed.
    SetGSTFinaliseSettings(nullptr);
    GSTBooksTest::TearDown();
  }
  CFinaliseSettings finalise;
};

TEST_F(GSTFinaliseDocumentTest, TheSetupFollowsTheDocument) {
  std::string asked;
  // The comma operator first records the requested name in asked and then returns true, so every
  // report file seems to exist.
  const auto guideExists = [&](const std::string& name) { return asked = name, true; };
  finalise.country = 'A';
  SGSTFinaliseSetup setup = CurrentGSTFinaliseSetup(guideExists);
  EXPECT_FALSE(setup.wet) << "no WET code yet";
  EXPECT_TRUE(setup.guide);
  EXPECT_EQ(asked, "BAS Guide (Aus)");
  EXPECT_EQ(setup.gstAccount, "2280");
  AddRate("WET", 29, 1);
  // The setup is a snapshot: the one taken before the code was added keeps wet false, so it has to
  // be read again.
  EXPECT_TRUE(CurrentGSTFinaliseSetup(guideExists).wet);
  EXPECT_FALSE(CurrentGSTFinaliseSetup([](const std::string&) { return false; }).guide) << "no report file";

  finalise.country = 'C';
  finalise.sublocale = "QC";
  // The WET code added above is still in the tax table and guideExists still answers true, so the
  // false wet and guide flags can come only from the country.
  setup = CurrentGSTFinaliseSetup(guideExists);
  EXPECT_TRUE(setup.quebec);
  EXPECT_FALSE(setup.wet) << "WET is Australia's";
  EXPECT_FALSE(setup.guide) << "Canada has no guide";
}

TEST_F(GSTFinaliseDocumentTest, FinaliseKeepsTheHoldingAccountsAndTheJournalBox) {
  finalise.country = 'A';
  AddRate("WET", 29, 1);
  // The empty function stands for no lookup of report files. Calling one throws
  // std::bad_function_call, so the setup must test it before use.
  CGSTFinaliseState state(CurrentGSTFinaliseSetup({}));
  state.ChooseFinalise(true);
  EXPECT_FALSE(state.Journal()) << "never ticked before";
  state.SetJournal(true);
  // The code has 16 characters; "22800-" takes 6 of the 13 bytes kept, which leaves room for the 7
  // letters "ABCDEFG".
  state.SetAccount(kGSTHoldingAccount, "22800-ABCDEFGHIJ");  // cut to 13 bytes
  state.SetAccount(kGSTSecondAccount, "2285");
  const SGSTFinaliseChoice choice = ApplyGSTFinalise(state);
  EXPECT_TRUE(choice.finalise && choice.makeJournal);
  EXPECT_EQ(finalise.gst, "22800-ABCDEFG");
  EXPECT_EQ(finalise.qst, "2285");
  EXPECT_TRUE(finalise.journal);
  // The next window offers the journal box ticked; Don't Finalise leaves it remembered.
  CGSTFinaliseState next(CurrentGSTFinaliseSetup({}));
  next.ChooseFinalise(true);
  EXPECT_TRUE(next.Journal());
  next.ChooseFinalise(false);
  // The journal box is off in this state, so storing it without regard to Finalise would clear the
  // remembered tick.
  ApplyGSTFinalise(next);
  EXPECT_TRUE(finalise.journal);
}

class LedgersNamedTest : public books_test::BooksTest {};

TEST_F(LedgersNamedTest, ACodeNamesTheAccountsOwnLedgerOrADepartmentsOne) {
  books_test::AddAccount("2280", "CL");
  books_test::AddLedger("2280", "NORTH", "CL");
  // The NORTH ledger is not counted, otherwise this would be 2: without a department only the
  // account's own ledger matches, and a trailing "-" changes nothing.
  EXPECT_EQ(LedgersNamed("2280"), 1);
  EXPECT_EQ(LedgersNamed("2280-"), 1);
  EXPECT_EQ(LedgersNamed("2280-NORTH"), 1);
  // An existing account is not enough; the department needs a ledger of its own.
  EXPECT_EQ(LedgersNamed("2280-SOUTH"), 0);
  EXPECT_EQ(LedgersNamed("9999"), 0);
  EXPECT_EQ(LedgersNamed(""), 0);
}

}  // namespace
