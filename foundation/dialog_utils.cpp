/*
 * Words the delete question and puts it through DoAlert, and runs the colour picker and the beep
 * through hooks that other code installs. Both hooks start null and return to null on a
 * process-state reset, so they are tested before each call. Progress texts are read from a string
 * list by a function that is handed to the progress code at start-up.
 */
#include "foundation/dialog_utils.h"


#include "foundation/app_flags.h"
#include "foundation/builtin_strings.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/param_text.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "platform/progress.h"
#include "platform/startup_code.h"
#include "platform/ui_port.h"

namespace {

constexpr std::int16_t kDeleteReasonsList = 132;
constexpr std::int16_t kProgressMessagesList = 136;

ColourPickerRunner sColourPicker = nullptr;
BeepHook sBeep = nullptr;
const ProcessStateReset kResetDialogHooks([] {
  sColourPicker = nullptr;
  sBeep = nullptr;
});

// "Category" becomes "Categories", "Class" "Classes", "Name" "Names".
void MakePlural(StringPtr name) {
  // An empty name has no last character: the next line would read the length byte itself, and the
  // result would be "s".
  if (name[0] == 0) return;
  unsigned char last = name[name[0]];
  if (last == 'y') {
    // Shortening the length byte drops the y: "Category" goes from 8 characters to 7, then to 10
    // with "ies".
    --name[0];
    AppendCString(name, "ies");
  } else {
    AppendCString(name, last == 's' ? "es" : "s");
  }
}

}  // namespace

bool ConfirmDeleteItems(int kind, int busy, int deletable) {
  Str255 name;
  Str255 reason = {0};
  if (kind == 0) {
    CToPStr("items", name);
  } else {
    GetIndString(name, kDeleteReasonsList, std::int16_t(kind));
    // Busy and deletable records count together, so 1 busy and 1 deletable already give the plural
    // name.
    if (busy + deletable > 1) MakePlural(name);
    Str255 why;
    // Three list entries in a row belong to a kind: for kind 1 the name is entry 1, the reason for
    // one busy record entry 2 and for several entry 3.
    GetIndString(why, kDeleteReasonsList, std::int16_t(busy == 1 ? kind + 1 : kind + 2));
    // The trailing "or" belongs to the reason, so for kind 0 the empty reason leaves a whole
    // sentence.
    psprintf(reason, "%s or ", PStrToString(why).c_str());
  }
  // Two texts of at most 255 bytes and the fixed words always fit.
  char text[1024];
  if (deletable <= 0) {
    my_snprintf(text, sizeof text, "The selected %s cannot be deleted because %sthe records are busy",
                PStrToString(name).c_str(), PStrToString(reason).c_str());
    DoAlert(text, "", 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  if (busy > 0) {
    my_snprintf(text, sizeof text,
                "%d of the selected %s cannot be deleted because %sthe records are busy. "
                "Do you want to delete the remaining %d?",
                busy, PStrToString(name).c_str(), PStrToString(reason).c_str(), deletable);
  } else {
    my_snprintf(text, sizeof text, "Are you sure you want to delete the selected %s?", PStrToString(name).c_str());
  }
  // Any answer but 1, the "Delete" button, keeps the records.
  return DoAlert(text, "", 0, nullptr, "Delete", "Don't Delete", nullptr, 0) == 1;
}

void SetColourPickerRunner(ColourPickerRunner runner) { sColourPicker = runner; }

bool ChooseColour(std::uint32_t* colour, ConstStr255Param prompt) {
  if (!colour) return false;
  // The prompt is stored before the checks below, so parameter ^0 changes even when no picker can
  // be shown.
  if (prompt) ParamText(prompt, nullptr, nullptr, nullptr);
  if (HeadlessFlag || !sColourPicker) return false;
  // The picker works on a copy: a cancelled choice leaves the caller's colour alone.
  std::uint32_t chosen = *colour;
  switch (sColourPicker(chosen)) {
    case ColourPickerResult::kAccepted:
      *colour = chosen;
      return true;
    case ColourPickerResult::kNoRoom:
      LogMessage("[ERROR] maximum modal windows reached. cancelling");
      SysBeep();
      return false;
    case ColourPickerResult::kCancelled:
      break;
  }
  return false;
}

void SetBeepHook(BeepHook hook) { sBeep = hook; }

void SysBeep() {
  if (HeadlessFlag || !sBeep) return;
  sBeep();
}

std::string ProgressMessageText(int index) {
  Str255 text;
  GetIndString(text, kProgressMessagesList, std::int16_t(index));
  LocaliseSpelling(text);
  // Byte 0 of a Pascal string is its length and the characters start at byte 1.
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

BV_STARTUP_CODE void InstallProgressMessages() { SetProgressMessageSource(ProgressMessageText); }
