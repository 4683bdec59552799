// CMessageList: the messages of the day (Show > Today's Messages, command 2002; FORM 31637
// "F_MOTD"): the reminder messages due on one day, the day starting as today, the window
// titled "Messages for " and the day in the long form. The left and right arrow keys move
// the day back and on by one; the window adds, changes and deletes no records (its list
// pane turns a reminder's Keep flag over and finds what a notice speaks of). Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/dates.h"
#include "dialogs/tabbed_file_list.h"

constexpr std::int32_t kTodaysMessagesCommand = 2002;

class CMessageList : public CTabbedFileList {
 public:
  explicit CMessageList(const ListWindowKind& kind);

  void Setup(void* parameter) override;
  void Reselect(CSelection* selection) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  std::string GetHelpTopic() override { return "Reminder Messages"; }
  CRecordList* MakeRecordList() override;

  Date1904 Day() const { return mDay; }
  // Shows the messages due on day and titles the window after it.
  void ShowDay(Date1904 day);

 private:
  Date1904 mDay;
};

// "Messages for " and the day in the long date form.
std::string MessagesForTitle(Date1904 day);

// Makes the list window of the Message table: the messages of the day for command 2002,
// the reminder list otherwise.
CTabbedFileList* MakeMessageListWindow(const ListWindowKind& kind);
