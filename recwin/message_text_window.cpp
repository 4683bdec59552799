/*
 * Edits the text of one Message record in a dialog and writes it back. Before fills the edit field
 * from the record, ItemHit notes changes and passes the buttons on to navigation, and After stores
 * text, date and Ref inside one session transaction. The subject variant shares that path, with
 * its own Ref and a shorter text limit.
 */
#include "recwin/message_text_window.h"

#include "dialogs/record_fields.h"
#include "dialogs/saved_messages_list.h"
#include "output/saved_texts.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "dialogs/chart_code_window.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/window_factory.h"

namespace {

constexpr std::int32_t kMostText = 255, kMostSubject = 128;
// A saved text is never due.
constexpr std::uint32_t kNeverDue = 0xFFFFFFFFu;

}  // namespace

CRecord* CMessageForm::MakeRecord() { return NewRecordForTable(kMessageTable); }

std::int16_t CMessageForm::Table() const { return kMessageTable; }

std::int16_t CMessageForm::DefaultFormID() const { return kChangeMessageForm; }

void CMessageForm::Setup(void*) {
  okItem = kOK;
  prevItem = kPrev;
  nextItem = kNext;
  LimitField(*this, kText, kMostText, 0);
}

bool CMessageForm::Before(void* parameter) {
  ReadRecord();
  SetTextString(kText, record->GetFieldString(MessageFields::Message));
  return CRForm::Before(parameter);
}

// Navigation comes last because it can close the window or move to another record, so modified has
// to be set by then.
void CMessageForm::ItemHit(std::int16_t item) {
  CRForm::ItemHit(item);
  if (item != kOK && item != kPrev && item != kNext && item != kCancel) modified = true;
  AdjustControls();
  HandleNavigation(*this, item, kOK, kPrev, kNext);
}

void CMessageForm::After() {
  if (!readOnly) {
    CRecord& message = *record;
    // The transaction object lives until the end of this block, so it is gone before the done
    // command is sent.
    StSessionTransaction transaction(message.isNew ? kTransAddRecord : kTransModifyRecord);
    message.SetTextFromString(MessageFields::Message, GetTextString(kText, kMostText), kMostText + 1);
    SetField32(message, MessageFields::NextDate, kNeverDue);
    // Ref is stored unsigned: -1 becomes 0xFFFFFFFF and -3 becomes 0xFFFFFFFD, so readers cast it
    // back to a signed value.
    SetField32(message, MessageFields::Ref, static_cast<std::uint32_t>(mRef == 0 ? kSavedFormMessage : mRef));
    message.Write();
    recordWritten = true;
  }
  modified = false;
  CForm::After();
  SendDoneCommand();
}

CSubjectForm::CSubjectForm() { mRef = kSavedMailSubject; }

// The base runs first so that 128 is the last limit set on the text field.
void CSubjectForm::Setup(void* parameter) {
  CMessageForm::Setup(parameter);
  LimitField(*this, kText, kMostSubject, 0);
}

void RegisterMessageTextWindows() {
  RegisterWindowType(kMessageWindowKind, []() -> CBureaucrat* { return new CMessageForm; });
  RegisterWindowType(kSubjectWindowKind, []() -> CBureaucrat* { return new CSubjectForm; });
}
