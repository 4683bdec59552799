// CDeptForm: the Department window (FORM 26848 "F_DEPTFORM", window kind 5): a department's
// code (at most 5 characters), description, classification, two custom fields and the
// heading-only flag. A changed code is carried to the ledgers, links, lines and records
// that name the department; a changed classification to the department's ledgers. Heading
// only is refused while lines name the department or one of its ledgers has a balance.
// Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "recwin/record_window.h"

constexpr std::int16_t kDepartmentForm = 26848;

class CDeptForm : public CRForm {
 public:
  enum Item : std::int16_t {
    kOK = 1, kCancel, kPrev, kNext, kCodeLabel, kCode, kDescLabel, kDesc, kClass, kUser1Label, kUser1, kUser2Label,
    kUser2, kHeadingOnly
  };

  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  std::int16_t DefaultFormID() const override { return kDepartmentForm; }
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;

  std::string loadedCode, loadedClassification;
};

// Whether a department may be heading only: no detail line names it and none of its
// ledgers has a balance.
bool DepartmentMayBeHeadingOnly(const std::string& code);
