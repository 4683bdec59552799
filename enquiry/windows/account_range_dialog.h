// CEnqSpecify: the modal window "Range of Accounts" (FORM 18226 F_ENQSPECIFY) that edits the
// account enquiry's range: account or system type (data/account_range_types.tsv), category,
// department classification, department and a code pattern. A type from Fixed Asset on
// (and every system type) has no departments: the department goes back to Any and is
// disabled. OK writes the controls back into the range it was given. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "books/enquiries/account_figures.h"
#include "ui/framework/form.h"

constexpr std::int16_t kAccountRangeForm = 18226;

// The Type popup's entry of a range (1 "Any" for a blank type or an unknown system type)
// and the type and system type of an entry; false for a separator or an entry outside it.
std::int16_t RangeTypeItem(const AccountRange& range);
bool RangeTypeOfItem(std::int16_t item, std::string& type, std::string& system);

class CEnqSpecify : public CForm {
 public:
  // parameter: the AccountRange to edit.
  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

 private:
  void TypeChosen();
  AccountRange* mRange = nullptr;
};

// Runs the window on a copy of the range; true and the copy taken on OK.
bool RunAccountRangeDialog(AccountRange& range);
