/*
 * Reads the last aging time from the log, lets the user limit the roll to a cut-off date, and
 * calls AgeDebtors once the form is accepted. RunAgeDebtorBalances passes the address of its local
 * flag through RunModalForm to Before, which keeps it so that After can store the outcome there.
 */
#include "app/age_debtors_window.h"

#include "accounting/periods.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/num_formatter.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "records/log_record.h"
#include "records/name.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t { B_OK = 1, B_CANCEL = 2, T_LASTAGE = 4, E_AGEDATE = 5, C_RESTRICT = 6, B_WARN = 7 };
constexpr std::uint32_t kRecentAgingSeconds = 2160000;  // 25 days
constexpr std::int32_t kLastAgedDateStyle = -1;

}  // namespace

std::string LastAgedText(Date1904 lastAged) {
  if (lastAged == 0) return "Never";
  Str255 text = {0};
  StartNumFormatter().FormatDate(kLastAgedDateStyle, lastAged, text);
  return "Debtors were last aged on " + PStrToString(text) + ".";
}

// Zero means never aged and does not count as recent. The limit is exclusive: an aging exactly
// 2160000 seconds before now gives a sum equal to now and no warning, while one second later
// warns.
bool AgedRecently(Date1904 lastAged, Date1904 now) { return lastAged != 0 && lastAged + kRecentAgingSeconds > now; }

bool CAging::Before(void* parameter) {
  mAged = static_cast<bool*>(parameter);
  Owned<CLog> log(new CLog);
  const Date1904 lastAged = log->LastAgedTime();
  SetTextString(T_LASTAGE, LastAgedText(lastAged));
  mWarned = AgedRecently(lastAged, DateTimeNow());
  if (mWarned) {
    if (!HeadlessFlag) {
      SysBeep();
      SysBeep();
    }
    ShowItem(B_WARN);
  } else {
    HideItem(B_WARN);
  }
  // The date is filled in even though the field starts disabled, so ticking the box offers the
  // current period's end at once.
  if (CPeriods* periods = CPeriods::Installed()) SetDate(E_AGEDATE, periods->EndDate(periods->Current()));
  DisableItem(E_AGEDATE);
  return CForm::Before(parameter);
}

void CAging::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item != C_RESTRICT) return;
  if (IsSet(C_RESTRICT)) EnableItem(E_AGEDATE);
  else DisableItem(E_AGEDATE);
}

void CAging::After() {
  // With the box clear the date still in the field is ignored, and 0 tells AgeDebtors there is no
  // cut-off.
  const Date1904 endDate = IsSet(C_RESTRICT) ? GetDate(E_AGEDATE) : 0;
  const bool aged = AgeDebtors(endDate);
  if (mAged) *mAged = aged;
  if (!aged) {
    AlertLockedRecord("Transactions are locked",
                      "This operation requires exclusive access to transactions in the current aging cycle. Another "
                      "user has one or more of them locked for writing. Aging to a date can not proceed at this time.",
                      0);
  }
  CForm::After();
}

bool RunAgeDebtorBalances() {
  if (HeadlessFlag || !gWindowSystem) return false;
  bool aged = false;
  // Both parts matter: the form can be accepted while the roll itself failed, which leaves the
  // flag false.
  return RunModalForm(new CAging, kAgeDebtorsForm, &aged, nullptr) && aged;
}
