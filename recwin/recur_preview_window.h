// CRecurPreview: the Preview window (FORM 20243 "F_RECURPREV") of Recurring Setup. It lists
// the dates a recurrence rule will produce, one a line in the long date style: the start,
// then each next occurrence (shown moved off a weekend when the rule avoids weekends, the
// sequence going on from the date itself) while the rule goes on: for its number of times,
// up to its finishing date, or, never finishing, up to 50 dates and "ad nauseam...". It
// works on a copy of the rule. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "accounting/recurrence_rules.h"
#include "ui/framework/form.h"

constexpr std::int16_t kRecurPreviewForm = 20243;

// The preview's lines for a rule.
std::vector<std::string> RecurrencePreviewLines(RecurrenceRule rule);

class CSessionList;

class CRecurPreview : public CForm {
 public:
  enum Item : std::int16_t { kList = 1, kOK = 2 };
  // The parameter of InitForm: the rule (copied).
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;

  CSessionList* list = nullptr;
};
