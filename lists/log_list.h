// The Log window (File > Log File, command 1017): the document's log, newest entry first,
// read-only, in the choice-list window (FORM 13223) turned into a viewer, CLogList, with a
// Close button; holding Ctrl shows "New…", which adds a permanent memo of up to three
// short texts (the Permanent Memo dialog CGetMemo, FORM 13225 "F_GETMEMO") while the
// document is writable and keeps its log. Modal; main thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dialogs/choice_list.h"

constexpr std::int16_t kGetMemoForm = 13225;
constexpr std::int16_t kLogColumns = 977;

class CLogList : public CEscapeList {
 public:
  explicit CLogList(ChoiceRequest& request) : CEscapeList(request, false) {}
  void Setup(void* parameter) override;
  void Dawdle(std::uint32_t& wantedTicks) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void After() override;
  void Cancel() override;

  // Whether "New…" may show now (Ctrl held aside).
  static bool MayAddMemo();
  // Adds a 'Memo' entry and lists the log again, newest first.
  void AddMemo(const std::array<std::string, 3>& texts);
};

// The Permanent Memo dialog: three texts of at most 15 characters; OK only with the first.
class CGetMemo : public CForm {
 public:
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

 private:
  std::array<std::string, 3>* mTexts = nullptr;
};

// Runs the Log window; false when it could not open.
bool RunLogList();
// Runs the memo dialog into texts; true when accepted.
bool RunGetMemo(std::array<std::string, 3>& texts);
