// The document's events on a native host: users logging in and out, posting and its veto,
// mail sending and database changes. Their keys are the bare handler names.
#include "foundation/pstring.h"
#include "records/selection.h"
#include "script/compiler/event_names.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/script_events.h"
#include "script/identifier.h"
#include "script/name_table.h"

namespace {

// Reaches the hosts after the given one first and the given one last. False comes back only when a
// handler of a veto event returned the number 0.
bool Dispatch(NativeHelperScript& host, std::int16_t event, const std::vector<ScriptValue>& arguments) {
  Str255 key;
  CToPStr(EventHandlerName(event), key);
  return host.NativeInvokeForCollection(event, key, arguments);
}

// A kind-16 value holding the host's own copy of the selection.
std::vector<ScriptValue> SelectionArgument(CSelection& selection) {
  std::vector<ScriptValue> arguments(1);
  arguments[0].SetSelection(static_cast<CSelection*>(selection.Clone()));
  return arguments;
}

// Handlers get copies made by RunHandler, so the values built here remain the caller's to clear
// once the dispatch is over.
void ClearAll(std::vector<ScriptValue>& values) {
  for (ScriptValue& value : values) value.Clear();
}

}  // namespace

// A veto from a script handler ends the login check at once: the chained helper is asked only when
// the handlers agree.
bool NativeHelperScript::UserLoggedIn() {
  if (!Dispatch(*this, kEventUserLoggedIn, {})) return false;
  return mChained ? mChained->UserLoggedIn() : true;
}

// The scripts hear of the logout before the chained helper does, and the event is marked in
// progress only around the chained call.
void NativeHelperScript::UserLoggingOut() {
  Dispatch(*this, kEventUserLoggingOut, {});
  if (!mChained) return;
  const StEventInProgress event("UserLoggingOut");
  mChained->UserLoggingOut();
}

bool NativeHelperScript::WantsWindowEvents(CForm& window) {
  return mChained ? mChained->WantsWindowEvents(window) : true;
}

// The verdict is held in a local so that the cloned selection can be cleared before returning.
bool NativeHelperScript::AllowPostTransactions(CSelection& selection) {
  const StEventInProgress event("AllowPostTransactions");
  std::vector<ScriptValue> arguments = SelectionArgument(selection);
  const bool verdict = Dispatch(*this, kEventAllowPostTransactions, arguments);
  ClearAll(arguments);
  return verdict;
}

// Here the chained helper comes first and the script handlers follow, the reverse of
// UserLoggingOut.
void NativeHelperScript::PostedTransactions(CSelection& selection) {
  if (mChained) mChained->PostedTransactions(selection);
  std::vector<ScriptValue> arguments = SelectionArgument(selection);
  Dispatch(*this, kEventPostedTransactions, arguments);
  ClearAll(arguments);
}

// Exactly one handler gets the mail, the first that InvokeFirstHandler finds; its verdict is
// dropped. Without a native head host the call does nothing.
void SendSMTPMailHandler(bool internalHandler, const std::string& recipients, const std::string& attachmentPath,
                         const std::string& subject, const std::string& message, const std::string& html,
                         const std::string& attachmentName) {
  NativeHelperScript* head = HeadHost();
  if (!head) return;
  std::vector<ScriptValue> arguments(5);
  arguments[0].SetText(recipients);
  arguments[1].SetText(attachmentPath);
  arguments[2].SetText(subject);
  if (html.empty()) {
    arguments[3].SetText(message);
  } else {
    // With HTML the fourth argument changes from plain text to an array with the elements "text"
    // and "html", so a handler must accept both shapes.
    auto* array = new CAssociativeArray;
    array->Insert(NewVariableWithText("text", message));
    array->Insert(NewVariableWithText("html", html));
    arguments[3].SetArray(array);
  }
  arguments[4].SetText(attachmentName);
  Str255 key;
  CToPStr(internalHandler ? "__SendSMTPMail" : "SendSMTPMail", key);
  head->InvokeFirstHandler(kEventSendSMTPMail, key, arguments);
  ClearAll(arguments);
}

// Starts at the head host, so handlers in all later hosts run before the head's own.
void DatabaseModifiedHandler(Date1904 date, const std::string& text) {
  NativeHelperScript* head = HeadHost();
  if (!head) return;
  std::vector<ScriptValue> arguments(2);
  arguments[0].SetDate(date);
  arguments[1].SetText(text);
  Dispatch(*head, kEventDatabaseModified, arguments);
  ClearAll(arguments);
}
