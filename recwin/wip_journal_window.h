// CJobWIPForm: the Job WIP Journal window (FORM 15089 "F_WIP", run modally by the command
// Work-In-Progress Journal...): the user picks an open period, the window shows the dates of
// the journal (the period's end) and of its reversal (the next day), and "Do It" makes the
// reversing journal that moves the cost of the pending job sheet items into their jobs'
// WIP accounts (CreateWIPJournal). The journal opens in the transaction window for review;
// accepted there, this window closes; cancelled there, the journal, its lines and its
// reversal schedule are deleted together and this window stays open. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"

constexpr std::int16_t kWIPJournalForm = 15089;

class CJobWIPForm : public CForm {
 public:
  enum Item : std::int16_t { kDoIt = 1, kCancel, kExplain, kExplainMore, kPrompt, kPeriod, kFeedback, kClick };

  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;

  // The period chosen in the popup.
  std::int16_t ChosenPeriod() const;
  // Shows the journal in the transaction window; true when the user accepted it there.
  virtual bool Review(std::int32_t journal);

  std::int32_t journal = 0;  // the last journal made, 0 while none

 private:
  void ShowDates();
};

// Deletes the journal, its lines and the schedule that would reverse it, in one database
// transaction.
void DeleteWIPJournal(std::int32_t journal);

// Runs the window; true when a journal was made and accepted.
bool RunWIPJournalWindow();
