/*
 * Derives both the window's title and its selection from one stored day, mDay. The arrow keys and
 * the refresh command all go through ShowDay, which stores the day, retitles the window and
 * selects again; Reselect then reads the stored day. Other keys and commands pass to
 * CTabbedFileList, except Find All, which is dropped.
 */
#include "lists/message_list.h"

#include "accounting/recurring_transactions.h"
#include "documents/privileges.h"
#include "foundation/num_formatter.h"
#include "records/change_notices.h"
#include "foundation/pstring.h"
#include "lists/message_list_pane.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "ui/framework/key_characters.h"
#include "ui/framework/window.h"

namespace {

// Dates count seconds, so one day is 24 x 60 x 60.
constexpr std::uint32_t kSecondsPerDay = 86400;

}  // namespace

std::string MessagesForTitle(Date1904 day) {
  Str255 text = {0};
  return "Messages for " + PStrToString(StartNumFormatter().FormatDate(kDateStyleLong, day, text));
}

CMessageList::CMessageList(const ListWindowKind& kind) : CTabbedFileList(kind), mDay(DateToday()) {}

// The base class goes first; the row height set afterwards depends on the frame's screen scale.
void CMessageList::Setup(void* parameter) {
  CTabbedFileList::Setup(parameter);
  if (frameOwner)
    if (auto* pane = dynamic_cast<CMessageListPane*>(frameOwner->list)) pane->UseTwoLineRows();
  if (window) CWindow::SetTitle(window, MessagesForTitle(mDay));
}

void CMessageList::Reselect(CSelection* selection) {
  // Users without the debtors' or creditors' privileges do not see the overdue lists.
  SelectDueMessages(*selection, mDay, [](std::int16_t privilege) { return CheckPrivilege(privilege, true); });
}

CRecordList* CMessageList::MakeRecordList() {
  auto* pane = new CMessageListPane;
  pane->selection.flags |= kListSingle;  // one message at a time
  return pane;
}

// The day must be stored before ReselectList, since Reselect takes it from mDay and would
// otherwise pick the old day's messages.
void CMessageList::ShowDay(Date1904 day) {
  mDay = day;
  if (window) CWindow::SetTitle(window, MessagesForTitle(mDay));
  ReselectList();
}

void CMessageList::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  if (character == kLeftArrowChar) return ShowDay(mDay - kSecondsPerDay);
  if (character == kRightArrowChar) return ShowDay(mDay + kSecondsPerDay);
  CTabbedFileList::DoKeyDown(character, event);
}

// Refresh passes the day already on show, so a user who has moved two days back stays there
// instead of returning to today.
void CMessageList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kFindAllCommand) return;  // the day's messages are all there is
  if (command == kRefreshCommand) return ShowDay(mDay);
  CTabbedFileList::DoCommand(command, a, b);
}

CTabbedFileList* MakeMessageListWindow(const ListWindowKind& kind) {
  if (kind.command == kTodaysMessagesCommand) return new CMessageList(kind);
  return new CTabbedFileList(kind);
}
