// The Change Message Text window (FORM 7001 "F_CHANGEMSG") over one saved text of the
// Message table (output/saved_texts.h), opened from the saved-texts list: CMessageForm
// (window kind 27) edits a message printed on forms (Ref -1), CSubjectForm (kind 28) a
// mail subject (Ref -3, at most 128 characters). OK, Prev and Next save a changed text
// (cut to 255 bytes, never due: NextDate the largest date) before closing or moving; a
// read-only window writes nothing. Main thread.
#pragma once

#include <cstdint>

#include "dialogs/record_window.h"

class CMessageForm : public CRForm {
 public:
  enum Item : std::int16_t { kOK = 1, kCancel, kText, kPrev, kNext };

  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  std::int16_t DefaultFormID() const override;
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

 protected:
  // The Ref the window writes: 0 stands for -1 (a form message).
  std::int32_t mRef = 0;
};

class CSubjectForm : public CMessageForm {
 public:
  CSubjectForm();
  void Setup(void* parameter) override;
};

// Registers the two windows with the window factory (kinds 27 and 28).
void RegisterMessageTextWindows();
