/*
 * Works out the dates a recurrence rule would produce and shows them as text in a session list.
 * The list pane has to be installed before Setup, which fills it from the rule passed as
 * parameter.
 */
#include "recwin/recur_preview_window.h"

#include "dialogs/rollback_window.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"

namespace {

constexpr std::size_t kMostDates = 50;

std::string LongDate(Date1904 date) {
  Str255 text = {0};
  return PStrToString(StartNumFormatter().FormatDate(kDateStyleLong, date, text));
}

}  // namespace

std::vector<std::string> RecurrencePreviewLines(RecurrenceRule rule) {
  // The weekend shift affects the text alone; the next step starts from the unshifted date, so
  // shifts do not add up.
  const auto shown = [&rule](Date1904 date) { return LongDate(rule.AvoidWeekends ? MoveOffWeekend(date) : date); };
  const std::uint8_t times = rule.X;  // the step counts the rule's own copy down
  std::vector<std::string> lines{shown(rule.StartDate)};
  for (Date1904 date = rule.StartDate;;) {
    // The start date counts as one: three times gives three lines.
    const bool goesOn = rule.XTimes ? lines.size() < times : rule.Forever || rule.EndDate >= date;
    if (lines.size() > kMostDates || !goesOn) break;
    // A rule of exactly 50 times has already stopped above; one of 51 shows 50 dates and the
    // closing note.
    if (lines.size() == kMostDates) {
      lines.insert(lines.end(), {"", "ad nauseam..."});
      break;
    }
    date = NextRecurrenceDate(rule, date);
    if (date == 0) break;
    lines.push_back(shown(date));
  }
  return lines;
}

CPane* CRecurPreview::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != kList) return CForm::InstallListPane(spec, item);
  list = new CSessionList;
  list->InitPane(window, this, std::int16_t(spec.bounds.Width()), std::int16_t(spec.bounds.Height()), spec.bounds.left,
                 spec.bounds.top, spec.hSizing, spec.vSizing);
  return list;
}

void CRecurPreview::Setup(void* parameter) {
  if (!list || !parameter) return;
  list->rows = RecurrencePreviewLines(*static_cast<const RecurrenceRule*>(parameter));
  list->highlighted.assign(list->rows.size(), false);
}
