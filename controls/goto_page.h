// Two small modal windows that other windows open with a parameter record and read back
// after OK:
//   CGotoPage        "Go" (FORM 3002 "F_GOTOPAGE"): a page or record number from 1 to a
//                    known count (the preview's "Go to page number", the import
//                    configuration's record). Numbers outside the range are refused by the
//                    field's range check, which keeps the window open.
//   CHelpTextWindow  "Help Message" (FORM 28925 "F_REPHELPTEXT"): the help text (at most
//                    1,020 characters, lines ending in a carriage return) and version (at
//                    most 10 characters) of a report, chain, analysis, layout or Form Group.
// Cancel leaves the records unchanged. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/framework/form.h"

constexpr std::int16_t kGotoPageForm = 3002;
constexpr std::int16_t kHelpTextForm = 28925;

struct GotoPageRecord {
  std::int32_t count = 1;  // the largest number that may be entered
  std::int32_t page = 1;   // shown on opening; the number entered after OK
  std::optional<std::string> buttonTitle;  // replaces "Go"
  std::optional<std::string> windowTitle;  // replaces the window's title
};

struct HelpTextRecord {
  std::string text;  // the help text
  std::int32_t selectionStart = 0, selectionEnd = 0;  // on opening and on closing
  std::string version;  // at most 31 bytes read back
};

class CGotoPage : public CForm {
 public:
  bool Before(void* parameter) override;
  void After() override;

 private:
  GotoPageRecord* mRecord = nullptr;
};

class CHelpTextWindow : public CForm {
 public:
  bool Before(void* parameter) override;
  void After() override;

 private:
  HelpTextRecord* mRecord = nullptr;
};

// Run the windows modally; true when OK was pressed (the record then holds the answer).
bool AskGotoPage(GotoPageRecord& record);
bool EditHelpText(HelpTextRecord& record);
