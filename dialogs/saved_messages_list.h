// CEditSavedMessages: the "Saved Messages" list window (FORM 7000 "F_SAVEDMSGS") over the
// saved texts of one kind (saved_texts.h): the messages printed on forms (Ref -1) or the
// subjects of mail (Ref -3, titled "Edit Saved Subjects"). Its records open in the Change
// Message Text window (FORM 7001, window kind 27 for messages, 28 for subjects, installed
// by the record windows); after New, Modify, Delete and Duplicate the list is found again,
// so that only texts of its kind show. "Done" closes it. The saved-texts menus of the mail
// window and the form dialogs open it modally. Main thread.
#pragma once

#include <cstdint>

#include "dialogs/file_list.h"

constexpr std::int16_t kSavedMessagesForm = 7000, kChangeMessageForm = 7001;
constexpr std::int16_t kSavedMessagesDeclaration = 1492;
constexpr std::int16_t kMessageWindowKind = 27, kSubjectWindowKind = 28;

class CEditSavedMessages : public CFileList {
 public:
  // kind: -1 messages (also for 0), -3 subjects.
  explicit CEditSavedMessages(std::int32_t kind);
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  std::int32_t SavedKind() const { return mSavedKind; }

 private:
  std::int32_t mSavedKind;
};

// The list window's data for a kind of saved text (-3 subjects, else messages).
const ListWindowKind& SavedMessagesKind(std::int32_t kind);
// Runs the list of the saved texts of kind modally; false without an open document.
bool RunSavedMessagesList(std::int32_t kind);
