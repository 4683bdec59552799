/*
 * Lists the records of the message table whose Ref equals one kind, form messages or mail
 * subjects, in a modal window. The kind picks a shared window description, whose search expression
 * narrows the list. Commands go to the base list first, and those that may alter a record are
 * followed by a new search.
 */
#include "dialogs/saved_messages_list.h"

#include "dialogs/rec_list.h"
#include "output/saved_texts.h"
#include "records/schema_tables.h"
#include "script/global_value_source.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/modal_forms.h"

namespace {

ListWindowKind MakeKind(std::int32_t kind) {
  ListWindowKind list;
  list.form = kSavedMessagesForm;
  list.table = kMessageTable;
  list.declaration = kSavedMessagesDeclaration;
  list.recordKind = kind == kSavedMailSubject ? kSubjectWindowKind : kMessageWindowKind;
  list.recordForm = kChangeMessageForm;
  list.search = "Ref = " + std::to_string(kind);
  if (kind == kSavedMailSubject) list.title = "Edit Saved Subjects";
  return list;
}

// Any value but kSavedMailSubject counts as form messages, so the window description and
// mSavedKind agree.
std::int32_t NormalKind(std::int32_t kind) { return kind == kSavedMailSubject ? kSavedMailSubject : kSavedFormMessage; }

}  // namespace

// Both descriptions are built once, on the first call, and the returned reference stays valid
// until the program ends.
const ListWindowKind& SavedMessagesKind(std::int32_t kind) {
  static const ListWindowKind kMessages = MakeKind(kSavedFormMessage), kSubjects = MakeKind(kSavedMailSubject);
  return NormalKind(kind) == kSavedMailSubject ? kSubjects : kMessages;
}

CEditSavedMessages::CEditSavedMessages(std::int32_t kind)
    : CFileList(SavedMessagesKind(kind)), mSavedKind(NormalKind(kind)) {}

void CEditSavedMessages::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  CFileList::DoCommand(command, a, b);
  // A text made, changed or duplicated in its window may have left the kind: find again.
  if (command >= kNewRecordCommand && command <= kDuplicateRecordCommand && window) CFileList::DoCommand(kFindAllCommand);
}

void CEditSavedMessages::UpdateMenus() {
  CFileList::UpdateMenus();
  // No list, no highlighted row or several rows all count as not one.
  const bool one = frameOwner && frameOwner->list && frameOwner->list->selection.Count() == 1;
  SetListButtonTitles(mSavedKind == kSavedMailSubject ? "Subject" : "Message", !one);
}

// True means the window was run, whatever the user did in it; false means no document is open.
bool RunSavedMessagesList(std::int32_t kind) {
  if (!GlobalValueSource().IsDocumentOpen()) return false;
  RunModalForm(new CEditSavedMessages(kind), kSavedMessagesForm, nullptr, nullptr);
  return true;
}
