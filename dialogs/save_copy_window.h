// CSaveACopy: the "Save a Copy As..." window (FORM 3001 "F_SAVECOPY"). It asks which kind
// of copy of the open document to write: a compacted copy (the first choice), a byte copy,
// or an empty clone with its balance date, proposed as the last day of the previous
// financial year. Only the compacted copy serves a document on a server. The window is
// only as tall as its separator: the options below it are never shown.
#pragma once

#include <cstdint>

#include "foundation/dates.h"
#include "ui/framework/form.h"

constexpr std::int16_t kSaveACopyForm = 3001;

enum class SaveCopyKind : std::int16_t { kCompacted = 3, kByteCopy = 6, kEmptyClone = 13 };

// What the confirmed window leaves for the command.
struct SaveCopyChoice {
  SaveCopyKind kind = SaveCopyKind::kCompacted;
  Date1904 balanceDate = 0;
  bool serverDocument = false;  // in: only the compacted copy can be chosen
  bool cloneAvailable = false;  // in: the empty clone can be written
};

class CSaveACopy : public CForm {
 public:
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

 private:
  // The balance date and its labels are usable exactly while the clone is chosen.
  void EnableBalanceDate();

  SaveCopyChoice* mChoice = nullptr;
};

// The proposed balance date of a clone: the end of the last period of the previous
// financial year; 0 without periods.
Date1904 ProposedCloneBalanceDate();

// Runs the window modally; true when Continue was pressed. A run without windows answers
// false.
bool RunSaveACopyWindow(SaveCopyChoice& choice);
