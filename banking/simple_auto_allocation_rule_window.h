// CSplitForm: the simple Auto Allocate Rule window (FORM 7003 "F_SPLIT", window kind 29) over
// the AutoSplit records: one text pattern that the to/from, description or reference begins
// with or contains, and a split of the amount over one or two accounts (a percentage to the
// first, the remainder to the second), or skipping the line on statement import. Rules of
// the full window open here as their stored pattern. Saving refuses accounts the books do
// not hold. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/record_window.h"

class CSplitForm : public CRForm {
 public:
  enum Item : std::int16_t {
    E_PATTERN = 1, E_SPLITPER, E_SPLITACC1, T_SPLITPER, T_SPLITPER1, T_SPLITPER2, T_SPLITPER3, E_SPLITACC2,
    T_SPLITBLURB, B_OK, B_CANCEL, B_PREV, B_NEXT, G_RULE, T_ACCT1, T_ACCT2, C_OMIT, G_SPLIT, M_SPLITCOMP
  };

  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  std::int16_t DefaultFormID() const override;
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;

 private:
  // The split items follow the percentage and the skip box.
  void ShowSplit();
  bool mBuilt = false;
};
