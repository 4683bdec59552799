// Bank Reconciliation on the headless host over the sample: the set-up offers BANK1 with the
// January statement (its date, number and closing balance from the pending record); the
// window shows the imported statement's lines ticked, in the statement facsimile too, and a
// difference of nil once unposted lines are included. A tick moves the totals and adds the
// line at the end of the statement; Finish posts the bank's own lines and finalises; Finish
// Later keeps a new tick; Cancel after a tick, answered "Don't Save", writes nothing; Ctrl with
// a tick offers the lines of the same analysis; a held transaction's line is ticked only once
// it is taken off hold; Change... sets the opening balance and Load Old... views a finalised
// reconciliation with its own lines ticked and nothing to change. The Select tool highlights
// lines for Sum Selection and Cancel Transaction (the reversal's line joins the list, the
// ticks stay), and Duplicate Record through the transaction window (the copy saved joins the
// list, highlighted); Edit > Clear unticks a statement row. The books balance and diagnose clean afterwards.
#include "banking/bank_reconciliation_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accounting/periods.h"
#include "banking/cancel_confirmation_window.h"
#include "dialogs/sample_books_test_util.h"
#include "dialogs/banking_support.h"
#include "documents/global.h"
#include "dialogs/choice_list.h"
#include "dialogs/selection_sum_window.h"
#include "dialogs/sample_window_test_fixture.h"
#include "documents/sounds.h"
#include "platform/testing/recording_sound_player.h"
#include "platform/ui_port.h"
#include "platform/window/menus.h"
#include "records/field_numbers.h"
#include "storage/file_system.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "records/schema_tables.h"
#include "trnentry/transaction_window.h"
#include "ui/framework/pane.h"

namespace {

enum : std::int16_t { E_DATE = 2, B_RECONCILE = 6, E_PAGE = 7, E_OPEN = 8, E_CLOSE = 10, C_UNPOSTED = 13,
                      B_CHANGE = 14, B_OLD = 15 };
enum : std::int16_t { T_PROCESS = 8, T_DIFF = 11, T_BANK = 12, B_FINISH = 18, B_SUMMARY = 20, B_SAVE = 21,
                      kCandidateList = 16, B_RECON = 23, B_ARROW = 24 };

using Books = banking_test::SampleBooksTest;

class BankReconciliationWindowTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    TheHeadlessUIPort().Reset();
    // Both sounds on, the program's own keys in force (Ctrl+1 and Ctrl+0 are menu keys).
    for (bool mark : {true, false}) {
      savedSounds.push_back(ReconciliationSoundOn(mark));
      if (!ReconciliationSoundOn(mark)) SwitchReconciliationSound(mark);
    }
    application.accelerators = LoadAccelerators(1);
    // After the program's services, which install the real player.
    sounds.emplace();
  }
  void TearDown() override {
    for (bool mark : {true, false})
      if (!savedSounds.empty() && ReconciliationSoundOn(mark) != savedSounds[mark ? 0 : 1]) SwitchReconciliationSound(mark);
    application.accelerators.clear();
    sounds.reset();
    SampleWindowTest::TearDown();
  }

  // Runs the command's two windows: setUp gets the set-up dialog (Reconcile... accepts it), act the
  // reconciliation window once open, then key answers it.
  ReconciliationOutcome Run(const std::function<void(CBankPreRecWindow&)>& setUp,
                            const std::function<void(CBankRec5&)>& act, int key) {
    ReconciliationOutcome outcome;
    RunAnswering<CBankPreRecWindow>(
        [&](CBankPreRecWindow& form) {
          setUp(form);
          form.DoCommand(std::int32_t(B_RECONCILE | kItemHitBit));
          ws.SetTimer(frame, 5, 20, [this, &act, key](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
            CBankRec5* window = nullptr;
            for (CBureaucrat* b = gGopher; b && !window; b = b->supervisor) window = dynamic_cast<CBankRec5*>(b);
            if (!window) return;  // not open yet
            w.KillTimer(frame, 5);
            act(*window);
            host.Key(key, static_cast<std::uint32_t>(key), 0);
          });
        },
        VK_SHIFT, [&] {
          outcome = RunBankReconciliation();
          return true;
        });
    return outcome;
  }
  // Clicks the transaction window's OK once it opens; whether it opened.
  void SaveTransactionWindow(bool& opened) {
    WhenFormOpens(kTransactionForm, 6, [&opened](CForm& form) {
      opened = true;
      form.DoCommand(std::int32_t(CTrnForm::Item::kOK | kItemHitBit));
    });
  }
  static void IncludeUnposted(CBankPreRecWindow& form) {
    form.SetChecked(C_UNPOSTED, true);
    form.ItemHit(C_UNPOSTED);
  }
  static std::size_t FirstUnticked(const CReconciliationMarking& marking) {
    for (std::size_t i = 0; i < marking.Count(); ++i)
      if (!marking.IsMarked(i)) return i;
    return marking.Count();
  }
  std::vector<bool> savedSounds;
  std::optional<RecordingSoundPlayerScope> sounds;

  static std::vector<std::int32_t> SavedTicks(bool includeUnposted) {
    ReconciliationParams params;
    params.account = "BANK1";
    LoadPendingReconciliation(params);
    params.includeUnposted = includeUnposted;
    const ReconciliationMarks marks = SavedReconciliationMarks(params);
    std::vector<std::int32_t> lines;
    for (std::size_t candidate : marks.marked) lines.push_back(marks.candidates[candidate].sequence);
    return lines;
  }
};

TEST_F(BankReconciliationWindowTest, TheJanuaryStatementIsFinishedFromTheWindow) {
  std::string bank, difference, dateShown, summary;
  std::int32_t page = 0;
  std::size_t ticked = 0, statementRows = 0;
  const ReconciliationOutcome outcome = Run(
      [&](CBankPreRecWindow& form) {
        dateShown = form.GetTextString(E_DATE);
        page = form.GetLong(E_PAGE);
        IncludeUnposted(form);
      },
      [&](CBankRec5& window) {
        bank = window.GetTextString(T_BANK);
        difference = window.GetTextString(T_DIFF);
        CReconciliationMarking& marking = *window.Marking();
        ticked = marking.Statement().size();
        statementRows = std::size_t(window.Facsimile()->rowCount);
        EXPECT_EQ(window.Candidates()->rowCount, std::int32_t(marking.Count()));
        EXPECT_EQ(window.Candidates()->GetText(std::int32_t(marking.Statement().front()), 0), "\u2022");

        // A tick and its removal: the totals and the statement follow.
        const std::size_t unticked = FirstUnticked(marking);
        ASSERT_LT(unticked, marking.Count());
        window.Candidates()->ToggleMark(std::int32_t(unticked));
        EXPECT_NE(window.GetTextString(T_DIFF), difference);
        EXPECT_EQ(window.Facsimile()->rowCount, std::int32_t(ticked + 1));
        EXPECT_EQ(window.Facsimile()->GetText(std::int32_t(ticked), 8),
                  StatementCells(marking, ticked).back()) << "the running balance of the new last row";
        window.Candidates()->ToggleMark(std::int32_t(unticked));
        EXPECT_EQ(window.GetTextString(T_DIFF), difference);
        // Print: the summary of what is ticked.
        window.summaryDestination = {kReportTextInMemory, "", &summary};
        window.DoCommand(std::int32_t(B_SUMMARY | kItemHitBit));
        TheHeadlessUIPort().QueueAnswer(1);  // "Finalise"
        TheHeadlessUIPort().QueueAnswer(1);  // "Proceed": post the bank's own lines
      },
      VK_RETURN);
  EXPECT_EQ(page, 11);
  EXPECT_FALSE(dateShown.empty());
  EXPECT_EQ(bank, "BANK1: Main Bank Acct");
  EXPECT_EQ(difference, "0.00");
  EXPECT_GT(ticked, 0u);
  EXPECT_EQ(statementRows, ticked);
  EXPECT_NE(summary.find(std::to_string(ticked) + " items reconciled with a value of:"), std::string::npos) << summary;
  ASSERT_GT(outcome.finalised, 0) << "Finish finalised the reconciliation";
  EXPECT_TRUE(SavedTicks(true).empty()) << "nothing left saved for later";
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  Books::ExpectDiagnosticsClean();
}

TEST_F(BankReconciliationWindowTest, FinishLaterKeepsATickAndCancelWithoutSavingWritesNothing) {
  const std::vector<std::int32_t> before = SavedTicks(false);
  std::int32_t added = 0;
  ReconciliationOutcome later = Run([](CBankPreRecWindow&) {},
                                    [&](CBankRec5& window) {
                                      CReconciliationMarking& marking = *window.Marking();
                                      const std::size_t unticked = FirstUnticked(marking);
                                      ASSERT_LT(unticked, marking.Count());
                                      added = marking.Line(unticked).sequence;
                                      window.Candidates()->ToggleMark(std::int32_t(unticked));
                                      window.ItemHit(B_SAVE);
                                    },
                                    VK_ESCAPE);
  EXPECT_TRUE(later.savedForLater);
  EXPECT_EQ(later.finalised, 0);
  std::vector<std::int32_t> expected = before;
  expected.push_back(added);
  EXPECT_EQ(SavedTicks(false), expected) << "the new tick saved last";

  ReconciliationOutcome cancelled = Run([](CBankPreRecWindow&) {},
                                        [&](CBankRec5& window) {
                                          window.Marking()->StartOver();
                                          window.Candidates()->ToggleMark(0);
                                          TheHeadlessUIPort().QueueAnswer(3);  // "Don't Save"
                                        },
                                        VK_ESCAPE);
  EXPECT_FALSE(cancelled.savedForLater);
  EXPECT_EQ(cancelled.finalised, 0);
  EXPECT_EQ(SavedTicks(false), expected) << "Cancel wrote nothing";
  Books::ExpectDiagnosticsClean();
}

// Ctrl+space on a line asks to tick its group: "Mark Group" ticks the other line of the same
// analysis too. A held line asks first: Cancel leaves it unticked and held, with the untick
// sound; "Take off hold" ticks it and writes the transaction off hold.
TEST_F(BankReconciliationWindowTest, CtrlTicksAGroupAndAHeldLineIsTakenOffHoldFirst) {
  std::vector<std::int32_t> trans;  // three unticked lines' transactions: two grouped, one held
  {
    ReconciliationParams params;
    params.account = "BANK1";
    LoadPendingReconciliation(params);
    CReconciliationMarking marking(params);
    // The third one must be a transaction that can be held.
    for (std::size_t i = 0; i < marking.Count() && trans.size() < 3; ++i) {
      const std::int32_t t = marking.Text(i).transaction;
      if (!marking.IsMarked(i) && std::find(trans.begin(), trans.end(), t) == trans.end() &&
          (trans.size() < 2 || Books::CanBeHeld(t)))
        trans.push_back(t);
    }
  }
  ASSERT_EQ(trans.size(), 3u);
  for (std::size_t i : {0u, 1u})
    Books::RewriteTransaction(trans[i], [](CRecord& t) { SetTextField(t, TransactionFields::Analysis, "grp9"); });
  Books::RewriteTransaction(trans[2], [](CRecord& t) { SetField16(t, TransactionFields::Hold, 1); });

  std::vector<bool> ticked, heldAfterCancel;
  Run([](CBankPreRecWindow&) {},
      [&](CBankRec5& window) {
        CReconciliationMarking& marking = *window.Marking();
        const auto rowOf = [&](std::int32_t sequence) {
          for (std::size_t i = 0; i < marking.Count(); ++i)
            if (marking.Text(i).transaction == sequence) return std::int32_t(i);
          return std::int32_t(-1);
        };
        CMachineEvent ctrl;
        ctrl.synthesised = true;
        ctrl.modifiers = 8;
        window.Candidates()->focusRow = rowOf(trans[0]);
        TheHeadlessUIPort().QueueAnswer(1);  // "Mark Group"
        window.Candidates()->DoKeyDown(' ', ctrl);
        EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message, "Reconcile group?");
        const std::int32_t held = rowOf(trans[2]);
        TheHeadlessUIPort().QueueAnswer(2);  // "Cancel"
        window.Candidates()->ToggleMark(held);
        heldAfterCancel = {marking.IsMarked(std::size_t(held)), marking.IsHeld(std::size_t(held))};
        TheHeadlessUIPort().QueueAnswer(1);  // "Take off hold"
        window.Candidates()->ToggleMark(held);
        for (std::int32_t sequence : trans) ticked.push_back(marking.IsMarked(std::size_t(rowOf(sequence))));
        TheHeadlessUIPort().QueueAnswer(3);  // "Don't Save"
      },
      VK_ESCAPE);
  EXPECT_EQ(ticked, (std::vector<bool>{true, true, true})) << "the group and the line taken off hold";
  EXPECT_EQ(sounds->player.played, (std::vector<std::int32_t>{128, 129, 128}))
      << "the group ticked, the held line refused (the untick sound), then ticked";
  EXPECT_EQ(heldAfterCancel, (std::vector<bool>{false, true})) << "Cancel: not ticked, still held";
  OwnedRecord held = FindBySequence(kTransactionTable, trans[2]);
  ASSERT_TRUE(held);
  EXPECT_EQ(RawField16(*held, TransactionFields::Hold), 0) << "taken off hold in the document";
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  Books::ExpectDiagnosticsClean();
}

// A tick sounds 128 and an untick 129 while their preferences are on. Ctrl+1 and Ctrl+0 typed
// in the list reach it before the menu bar's keys (Show > Accounts, Window > Navigator) and
// turn the tick and the untick sound off; then ticks are silent.
TEST_F(BankReconciliationWindowTest, TicksSoundByTheirPreferencesWhichCtrlOneAndCtrlZeroTurnOver) {
  std::vector<std::int32_t> heardWithSoundsOn;
  Run([](CBankPreRecWindow&) {},
      [&](CBankRec5& window) {
        const std::size_t unticked = FirstUnticked(*window.Marking());
        ASSERT_LT(unticked, window.Marking()->Count());
        window.Candidates()->ToggleMark(std::int32_t(unticked));
        window.Candidates()->ToggleMark(std::int32_t(unticked));
        heardWithSoundsOn = sounds->player.played;
        window.Candidates()->BecomeTarget();  // the keys go to the list, as after a click in it
        host.KeyDown(VK_CONTROL);
        host.Key('1', '1');
        host.Key('0', '0');
        host.KeyUp(VK_CONTROL);
        TheHeadlessUIPort().QueueAnswer(3);  // "Don't Save"
      },
      VK_ESCAPE);
  EXPECT_EQ(heardWithSoundsOn, (std::vector<std::int32_t>{128, 129}));
  EXPECT_FALSE(ReconciliationSoundOn(true)) << "Ctrl+1 reached the list";
  EXPECT_FALSE(ReconciliationSoundOn(false)) << "Ctrl+0 reached the list";

  sounds->player.played.clear();
  Run([](CBankPreRecWindow&) {},
      [&](CBankRec5& window) {
        const auto row = std::int32_t(FirstUnticked(*window.Marking()));
        window.Candidates()->ToggleMark(row);
        window.Candidates()->ToggleMark(row);
        TheHeadlessUIPort().QueueAnswer(3);  // "Don't Save"
      },
      VK_ESCAPE);
  EXPECT_TRUE(sounds->player.played.empty());
}

// Change... (privilege 114) puts a new opening balance into the set-up; Load Old... then shows
// the chosen finalised statement ("View...", "New"), and the window shows the lines reconciled
// in it ticked: a click ticks nothing, Finish is off, and closing writes nothing.
TEST_F(BankReconciliationWindowTest, LoadOldViewsAFinalisedStatementAndChangeSetsTheOpening) {
  const std::vector<FinalisedReconciliation> finalised = FinalisedReconciliations("BANK1", false);
  ASSERT_FALSE(finalised.empty());
  const std::vector<std::int32_t> saved = SavedTicks(false);

  double changed = 0;
  std::string okTitle, oldTitle, chosenStatement;
  std::int32_t page = 0;
  std::size_t ticked = 0, tickedAfterClick = 0;
  bool finishOn = true;
  Run(
      [&](CBankPreRecWindow& form) {
        RunAnswering<CBankRecChangeOWindow>(
            [](CBankRecChangeOWindow& w) {
              w.SetFloat(1, 150.25);
              w.DoCommand(std::int32_t(3 | kItemHitBit));  // Change
            },
            VK_SHIFT, [&] {
              form.ItemHit(B_CHANGE);
              return true;
            });
        changed = form.GetFloat(E_OPEN);
        // Load Old...: the choice list of the finalised statements; the first one used.
        RunAnswering<CEscapeList>(
            [&](CEscapeList& list) {
              list.HighlightRow(kChoiceList, 0);
              chosenStatement = list.RowText(0, 1);
              list.DoCommand(std::int32_t(kChoiceUse | kItemHitBit));
            },
            VK_SHIFT, [&] {
              form.ItemHit(B_OLD);
              return true;
            });
        page = form.GetLong(E_PAGE);
        okTitle = form.GetTextString(B_RECONCILE);
        oldTitle = form.GetTextString(B_OLD);
      },
      [&](CBankRec5& window) {
        ticked = window.Marking()->Statement().size();
        window.Candidates()->ToggleMark(0);
        tickedAfterClick = window.Marking()->Statement().size();
        finishOn = window.GetPane(B_FINISH)->active;
      },
      VK_ESCAPE);
  EXPECT_NEAR(changed, 150.25, 1e-9);
  EXPECT_EQ(std::to_string(page), chosenStatement) << "the statement chosen";
  EXPECT_EQ(okTitle, "View...");
  EXPECT_EQ(oldTitle, "New");
  const auto viewed = std::find_if(finalised.begin(), finalised.end(),
                                   [&](const FinalisedReconciliation& f) { return f.params.statement == page; });
  ASSERT_NE(viewed, finalised.end());
  std::size_t reconciledInIt = 0;
  for (const ReconciliationLine& line : ReconciliationCandidates("BANK1", viewed->params.date, true, viewed->sequence))
    reconciledInIt += line.statement == viewed->sequence;
  EXPECT_EQ(ticked, reconciledInIt) << "the statement's own lines";
  EXPECT_EQ(tickedAfterClick, ticked) << "nothing is ticked in an old reconciliation";
  EXPECT_FALSE(finishOn);
  EXPECT_EQ(FinalisedReconciliations("BANK1", false).size(), finalised.size());
  EXPECT_EQ(SavedTicks(false), saved) << "nothing written";
  Books::ExpectDiagnosticsClean();
}

TEST_F(BankReconciliationWindowTest, TheSelectToolSumsAndCancelsHighlightedLines) {
  std::size_t before = 0, ticked = 0, after = 0, tickedAfter = 0;
  std::string sum, expected;
  Run([](CBankPreRecWindow&) {},
      [&](CBankRec5& window) {
        CReconciliationMarking& marking = *window.Marking();
        before = marking.Count();
        ticked = marking.Statement().size();
        window.DoCommand(std::int32_t(B_ARROW | kItemHitBit));
        ASSERT_TRUE(window.SelectToolChosen());
        EXPECT_FALSE(window.GetPane(T_PROCESS)->shown) << "no totals while selecting";
        EXPECT_FALSE(window.GetPane(B_FINISH)->active);
        // Two lines highlighted: their count, debits, credits and net.
        std::vector<std::size_t> unticked;
        for (std::size_t i = 0; i < marking.Count(); ++i)
          if (!marking.IsMarked(i) && marking.Text(i).posted) unticked.push_back(i);
        ASSERT_GE(unticked.size(), 2u);
        window.Candidates()->highlighted = {std::int32_t(unticked[0]), std::int32_t(unticked[1])};
        double debits = 0, credits = 0;
        for (std::size_t i : {unticked[0], unticked[1]})
          (marking.Line(i).amount >= 0 ? debits : credits) += std::fabs(marking.Line(i).amount);
        expected = "Number of selected lines: 2|Sum of Debits: " + MoneyText(debits) + "|Sum of Credits: " +
                   MoneyText(credits) + "|Net: " + MoneyText(debits - credits) + "|";
        // The Sum Selection window: the count and three totals, the fourth line hidden.
        WhenFormOpens(kSelectionSumForm, 7, [&sum, this](CForm& form) {
          sum = form.GetTextString(1) + " " + form.GetTextString(6) + "|";
          for (std::int16_t line = 0; line < 4; ++line)
            if (form.GetPane(std::int16_t(7 + line))->shown)
              sum += form.GetTextString(std::int16_t(2 + line)) + " " + form.GetTextString(std::int16_t(7 + line)) + "|";
          host.Key(VK_RETURN, '\r', 0);
        });
        window.DoCommand(3023);
        // Cancel Transaction on one: its reversal brings a line of its own.
        window.Candidates()->highlighted = {std::int32_t(unticked[0])};
        AcceptWhenFormOpens(kCancelConfirmationForm, 6);
        window.DoCommand(2015);
        after = marking.Count();
        tickedAfter = marking.Statement().size();
        window.DoCommand(std::int32_t(B_RECON | kItemHitBit));
        EXPECT_FALSE(window.SelectToolChosen());
        EXPECT_TRUE(window.GetPane(T_PROCESS)->shown);
        // Edit > Clear on the statement's first row unticks its line.
        ASSERT_FALSE(marking.Statement().empty());
        const std::size_t first = marking.Statement().front();
        window.Facsimile()->highlightedRow = 0;
        window.DoCommand(21);
        EXPECT_FALSE(marking.IsMarked(first));
        EXPECT_EQ(window.Facsimile()->rowCount, std::int32_t(tickedAfter - 1));
        TheHeadlessUIPort().QueueAnswer(3);  // "Don't Save" the changed ticks
      },
      VK_ESCAPE);
  EXPECT_EQ(sum, expected);
  EXPECT_EQ(after, before + 1) << "the reversal's line";
  EXPECT_EQ(tickedAfter, ticked) << "the ticks kept";
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  Books::ExpectDiagnosticsClean();
}

TEST_F(BankReconciliationWindowTest, DuplicateRecordSavesACopyThatJoinsTheLines) {
  bool opened = false;
  std::size_t before = 0, after = 0, ticked = 0, tickedAfter = 0;
  std::int32_t source = 0, copy = 0;
  Run(IncludeUnposted,
      [&](CBankRec5& window) {
        CReconciliationMarking& marking = *window.Marking();
        before = marking.Count();
        ticked = marking.Statement().size();
        window.DoCommand(std::int32_t(B_ARROW | kItemHitBit));
        const std::size_t line = FirstUnticked(marking);
        ASSERT_LT(line, marking.Count());
        source = marking.Text(line).transaction;
        window.Candidates()->highlighted = {std::int32_t(line)};
        SaveTransactionWindow(opened);
        window.DoCommand(3011);
        after = marking.Count();
        tickedAfter = marking.Statement().size();
        if (window.Candidates()->highlighted.size() == 1)
          copy = marking.Text(std::size_t(window.Candidates()->highlighted.front())).transaction;
      },
      VK_ESCAPE);
  EXPECT_TRUE(opened) << "the transaction window opened";
  EXPECT_EQ(after, before + 1) << "the copy's bank line";
  EXPECT_EQ(tickedAfter, ticked);
  EXPECT_NE(copy, 0) << "the copy highlighted";
  EXPECT_NE(copy, source);
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  Books::ExpectDiagnosticsClean();
}

// New Record makes a payment through the account being reconciled: the document's default
// bank accounts point at it while the window is open and are put back when it closes.
TEST_F(BankReconciliationWindowTest, NewRecordPaysThroughTheReconciledAccount) {
  gGlobal->SetText("preferredBank", "1020");
  gGlobal->SetText("preferredBankForReceipts", "1020");
  bool opened = false;
  std::string contra, payments, receipts;
  Run([](CBankPreRecWindow&) {},
      [&](CBankRec5& window) {
        window.DoCommand(std::int32_t(B_ARROW | kItemHitBit));
        WhenFormOpens(kTransactionForm, 6, [&](CForm& form) {
          opened = true;
          contra = TextOf(dynamic_cast<CTrnForm&>(form).Transaction(), TransactionFields::Contra);
          payments = gGlobal->Text("preferredBank");
          receipts = gGlobal->Text("preferredBankForReceipts");
          host.Key(VK_ESCAPE, VK_ESCAPE, 0);
        });
        window.DoCommand(3008);
      },
      VK_ESCAPE);
  ASSERT_TRUE(opened) << "the transaction window opened";
  EXPECT_EQ(contra, "BANK1");
  EXPECT_EQ(payments, "BANK1");
  EXPECT_EQ(receipts, "BANK1");
  EXPECT_EQ(gGlobal->Text("preferredBank"), "1020") << "put back as the window closed";
  EXPECT_EQ(gGlobal->Text("preferredBankForReceipts"), "1020");
}

// A read-only document starts with the Select tool: nothing can be ticked or finished, and
// the Reconcile tool is off.
TEST_F(BankReconciliationWindowTest, AReadOnlyDocumentStartsWithTheSelectTool) {
  ASSERT_NE(gFileSys, nullptr);
  gFileSys->readOnly = true;
  bool selecting = false, reconcilable = true, finishable = true, totals = true;
  Run([](CBankPreRecWindow&) {},
      [&](CBankRec5& window) {
        selecting = window.SelectToolChosen();
        totals = window.GetPane(T_PROCESS)->shown;
        reconcilable = window.GetPane(B_RECON)->active;
        finishable = window.GetPane(B_FINISH)->active;
        TheHeadlessUIPort().QueueAnswer(3);  // "Don't Save", should anything ask
      },
      VK_ESCAPE);
  gFileSys->readOnly = false;
  EXPECT_TRUE(selecting);
  EXPECT_FALSE(totals) << "the Select tool's view: no totals";
  EXPECT_FALSE(reconcilable);
  EXPECT_FALSE(finishable);
}

}  // namespace
