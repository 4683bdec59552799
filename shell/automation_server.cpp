/*
 * Turns a dispatch identifier and a list of VARIANTs into work on the application, the open
 * document or a script window, and the outcome into a status, a result and an exception record.
 * InvokeAutomation looks the identifier up in a table parsed once, checks the argument count,
 * wraps the arguments and passes them to RunMethod, which picks the handler. A handler reports
 * through an Outcome; InvokeAutomation then settles the final code, description and result.
 * Whether a document is open or ready is asked afresh by the handlers, since opening and closing
 * happen in the application and return nothing.
 */
#include "shell/automation_server.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>

#include "accounting/periods.h"
#include "documents/document_open.h"
#include "documents/global.h"
#include "documents/new_document.h"
#include "documents/periods_and_tax.h"
#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/message_texts.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "platform/tsv_table.h"
#include "script/builtins/script_windows.h"
#include "server/server_client_state.h"
#include "shell/automation_transfer.h"
#include "shell/data/automation_methods_table.h"
#include "shell/evaluate_command.h"
#include "shell/program_version.h"
#include "storage/file_spec.h"
#include "storage/file_types.h"

using shell_data::kAutomationMethodsTable;

namespace {

// What a call with another number of arguments answers.
enum class WrongCount { kNotChecked, kBadParamCount, kMemberNotFound, kRaise };

// One row of the method table. The dispatch identifier selects the code in RunMethod, so a row
// whose identifier has no case there ends in WindowMethod.
struct Method {
  std::string name;
  std::int32_t dispid = 0;
  int arguments = 0;  // -1: none taken, any given ignored
  WrongCount wrongCount = WrongCount::kNotChecked;
};

// The rows are parsed on the first call and kept for the life of the program, which is what lets
// FindMethod hand out pointers into them.
const std::vector<Method>& Methods() {
  static const std::vector<Method> methods = [] {
    std::vector<Method> read;
    const std::size_t name = kAutomationMethodsTable.Column("name");
    const std::size_t dispid = kAutomationMethodsTable.Column("dispid");
    const std::size_t arguments = kAutomationMethodsTable.Column("arguments");
    const std::size_t wrong = kAutomationMethodsTable.Column("wrong_count");
    for (std::size_t row = 0; row < kAutomationMethodsTable.rows; ++row) {
      Method method;
      method.name = std::string(kAutomationMethodsTable.Cell(row, name));
      // std::stoi throws on a cell that holds no number, so the dispid and arguments cells must be
      // numeric in each row, with -1 written out for a method that ignores its arguments.
      method.dispid = std::stoi(std::string(kAutomationMethodsTable.Cell(row, dispid)));
      method.arguments = std::stoi(std::string(kAutomationMethodsTable.Cell(row, arguments)));
      const std::string_view kind = kAutomationMethodsTable.Cell(row, wrong);
      // Any other word, or an empty cell, becomes kNotChecked. That does not switch the check off:
      // InvokeAutomation skips it only for a negative argument count, and otherwise answers
      // kNotChecked as kBadParamCount.
      method.wrongCount = kind == "count"    ? WrongCount::kBadParamCount
                          : kind == "member" ? WrongCount::kMemberNotFound
                          : kind == "raise"  ? WrongCount::kRaise
                                             : WrongCount::kNotChecked;
      read.push_back(method);
    }
    return read;
  }();
  return methods;
}

// Null for an identifier without a row; InvokeAutomation must test for that before it reads the
// row.
const Method* FindMethod(std::int32_t dispid) {
  for (const Method& method : Methods())
    if (method.dispid == dispid) return &method;
  return nullptr;
}

// The outcome of a method: its code (0 success) and, when it set one, its description.
struct Outcome {
  // Kept apart from the code because a failure may carry code 0: version called without the
  // property-read flag fails that way.
  bool failed = false;
  std::int32_t code = 0;
  std::string description;
};

Outcome Fail(std::int32_t code, std::string description = {}) { return Outcome{true, code, std::move(description)}; }
// For operations that answer 0 on success. A failing code goes on without a description, and
// InvokeAutomation supplies the text when the code lies in 500 to 600.
Outcome CodeOutcome(std::int32_t code) { return code == 0 ? Outcome{} : Fail(code); }

// The arguments of one call: given in call order, kept in automation order.
class CCallArguments {
 public:
  // Both forms are kept because conversion to Value drops what CallDate has to see, the VARIANT's
  // own type.
  explicit CCallArguments(const std::vector<Variant>& callOrder)
      : mVariants(callOrder), mValues(ArgumentsFromCallOrder(callOrder)) {}
  // Argument i of the call (0 the first the caller wrote).
  const Value& operator[](std::size_t i) const { return mValues[mValues.size() - 1 - i]; }
  const Variant& Raw(std::size_t i) const { return mVariants[i]; }
  const AutomationArguments& InAutomationOrder() const { return mValues; }

 private:
  std::vector<Variant> mVariants;  // a copy: the caller may pass a temporary
  AutomationArguments mValues;
};

// C functions stop at the first zero byte, so a string with one inside would be tested or opened
// under a shorter name than the one the caller gave.
bool HasEmbeddedZero(const std::string& text) { return text.find('\0') != std::string::npos; }

// A path from a caller that must name an existing regular file.
bool IsExistingFile(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file is accepted here, unlike in
  // IsNewDocumentPath.
  return !path.empty() && !HasEmbeddedZero(path) && path.size() < 260 && stat(path.c_str(), &info) == 0 &&
         S_ISREG(info.st_mode);
}

// A path for a new document: absolute, in an existing folder, and replacing nothing but a
// document.
bool IsNewDocumentPath(const std::string& path) {
  namespace fs = std::filesystem;
  if (path.empty() || path[0] != '/' || HasEmbeddedZero(path) || path.size() >= 260) return false;
  // With an error_code the filesystem calls report a failure as "not a directory" or "does not
  // exist" instead of throwing.
  std::error_code error;
  const fs::path target(path);
  if (!fs::is_directory(target.parent_path(), error) || target.filename().empty()) return false;
  // symlink_status looks at the link itself. A symbolic link, even a dangling one, therefore
  // counts as existing but not as a regular file, and is refused rather than written through.
  if (fs::exists(fs::symlink_status(target, error))) {
    const std::string extension = target.extension().string();
    // The extension includes its dot, so a size above 1 means there is something after it, and
    // substr(1) passes the bare letters to the file type lookup.
    return fs::is_regular_file(fs::symlink_status(target, error)) && extension.size() > 1 &&
           FileTypeFromExtension(extension.substr(1)) == MakeFourCharCode("BVD8");
  }
  return true;
}

// The automation days of a CalcPeriodOf argument as its date.
Date1904 CallDate(const Variant& given, const Value& converted) {
  const Variant* variant = &given;
  // One level of reference is followed; the type is then read from the VARIANT it points to.
  if ((variant->type & VT_BYREF) && variant->pointee) variant = variant->pointee.get();
  const std::uint16_t type = std::uint16_t(variant->type & ~VT_BYREF);
  if (type == VT_DATE || type == VT_R8 || type == VT_R4)
    return Date1904(std::uint32_t(std::uint64_t(OLEDateToSeconds1904(variant->real))));
  return converted.GetDate();
}

// Order matters: the busy test comes first so that a refused call leaves the current document
// open, and the current document must be gone before the new one is opened.
Outcome OpenMethod(MAutomationApplication& app, const CCallArguments& args) {
  if (app.IsBusy()) {
    LogMessage("[ERROR] Invoke::Open - busy");
    return Fail(kAutomationBusy, "Brantovale is busy, can not open document");
  }
  if (AutomationDocumentOpen()) {
    app.CloseDocument();
    // CloseDocument returns nothing, so asking again is how a close that did not happen is
    // noticed.
    if (AutomationDocumentOpen()) {
      LogMessage("[ERROR] Invoke::Open - close failed");
      return Fail(kAutomationBusy, "Could not close existing document");
    }
  }
  const std::string target = args[0].GetString();
  // The prefix is 13 characters long and its case counts. Anything else is taken as a file path
  // and must name an existing regular file.
  if (target.compare(0, 13, "brantovale://") == 0) {
    if (!HasEmbeddedZero(target)) app.OpenURL(target);
  } else if (IsExistingFile(target)) {
    app.OpenDocument(target);
  }
  // The one test of success for both ways of opening, and also where a target that was skipped
  // above turns into a failure.
  if (!AutomationDocumentOpen()) return Fail(kAutomationBusy, "Failed to open/connect");
  return {};
}

Outcome NewMethod(const CCallArguments& args) {
  if (AutomationDocumentOpen()) {
    LogMessage("[ERROR] Invoke::New - busy");
    return Fail(kAutomationBusy, "Brantovale is busy, can not make new document");
  }
  const std::string path = args[0].GetString();
  CFileSpec spec;
  // A path that is not absolute, in no folder, or over a file other than a document is
  // refused as a file the system cannot make.
  constexpr OSErr kBadPath = -37;
  // Starts as the refusal, so a path that fails either test never reaches CreateDocumentFile and
  // still gives a code: 10000 + (-37) = 9963.
  OSErr made = kBadPath;
  if (IsNewDocumentPath(path) && spec.SetPath(path.c_str())) made = CreateDocumentFile(spec, args[1].GetDate(), args[2].GetDate());
  if (made != 0) return Fail(10000 + made, "Failed to create");
  return {};
}

// A document that is still starting up counts as busy. Closing with none open succeeds, so a
// caller may close without asking first.
Outcome CloseMethod(MAutomationApplication& app) {
  if (app.IsBusy() || (AutomationDocumentOpen() && !AutomationDocumentReady()))
    return Fail(kAutomationBusy, "Brantovale is busy, can not close document");
  if (!AutomationDocumentOpen()) return {};
  app.CloseDocument();
  if (AutomationDocumentOpen()) return Fail(kAutomationBusy, "The document was not closed");
  return {};
}

Outcome CalcPeriodOfMethod(const CCallArguments& args, Variant& result) {
  if (!AutomationDocumentOpen() || !gPeriods) return Fail(kAutomationNoDocument, "No document is open");
  const Date1904 date = CallDate(args.Raw(0), args[0]);
  const std::int32_t p = gPeriods->DateToPeriodExtended(date);
  const std::int32_t c = gPeriods->Current();
  result.type = VT_I2;
  // Period numbers hold the year in the hundreds and the period in the last two digits, so they
  // cannot simply be subtracted. With 12 periods a year, a current period of 11 and a date in 102,
  // the answer is 12 * (1 - 0) + 2 - 11 = 3.
  result.integer = std::int16_t(gPeriods->PeriodsPerYear() * (p / 100 - c / 100) + (p % 100) - (c % 100));
  return {};
}

Outcome EvaluateMethod(MAutomationApplication& app, const CCallArguments& args, Variant& result) {
  const std::string text = args[0].GetString();
  // Text that starts with a bracket is followed as a report link, cut to 255 bytes, and gives no
  // result; other text is evaluated and answers its value as text.
  if (!text.empty() && text[0] == '[') {
    if (app.ModalRunning()) return Fail(kAutomationBusy, "Brantovale is busy");
    app.FollowReportLink(text.substr(0, 255));
    return {};
  }
  const EvaluationReply reply = EvaluateForReply(text);
  if (!reply.success) return Fail(kAutomationBusy, reply.text);
  result = NewWideStringCopy(reply.text);
  return {};
}

// ---- Windows and lists ----

constexpr std::int32_t kBadReference = 512;

CForm* WindowOf(const Value& handle) {
  return ScriptWindows().FindWindowForHandle(ScriptHandle(std::uint32_t(handle.GetLong())));
}

CListPane* ListOf(const Value& handle) {
  MScriptWindows& windows = ScriptWindows();
  CListPane* list = windows.FindListForHandle(ScriptHandle(std::uint32_t(handle.GetLong())));
  // A list that is not editable is answered like an unknown handle, so even the methods that only
  // read a list refuse it.
  return list && windows.IsEditable(*list) ? list : nullptr;
}

// A text argument is looked up as an item name, anything else is taken as the item number and
// narrowed to 16 bits.
std::int16_t ItemOf(CForm& window, const Value& item) {
  if (item.Kind() == kAutomationText) return ScriptWindows().FindItemIndex(window, item.TextValue());
  return std::int16_t(item.GetLong());
}

void SetText(Variant& result, const std::string& text) { result = NewWideStringCopy(text); }
void SetNumber(Variant& result, std::int64_t number) { result = Value::Integer(number).ToVARIANT(); }

Outcome WindowMethod(std::int32_t dispid, const CCallArguments& args, Variant& result) {
  MScriptWindows& windows = ScriptWindows();
  constexpr std::int32_t kGetListField = 13, kSetListField = 14, kAddListLine = 15, kDeleteListLine = 16,
                         kGetDialogHandle = 18, kGetListLineCount = 19;
  // The first argument is a list handle for these identifiers and a window handle for the rest, so
  // this has to be settled before the handle is looked up. A new list method must be added here as
  // well as to the switch.
  const bool onList = dispid == kGetListField || dispid == kSetListField || dispid == kAddListLine ||
                      dispid == kDeleteListLine || dispid == kGetDialogHandle || dispid == kGetListLineCount;
  if (onList) {
    CListPane* list = ListOf(args[0]);
    if (!list) return Fail(kBadReference);
    switch (dispid) {
      case kGetListField: {
        // A column may be given by name or by number.
        const std::int32_t column = args[2].Kind() == kAutomationText ? windows.FindColumn(*list, args[2].TextValue())
                                                                       : args[2].GetLong();
        std::string text;
        const OSErr code = windows.GetCellText(*list, args[1].GetLong(), column, text);
        if (code == 0) SetText(result, text);
        return CodeOutcome(code);
      }
      case kSetListField: {
        const OSErr code = windows.SetCellText(*list, args[1].GetLong(), args[2].GetLong(), args[3].GetString());
        // On success the result is the number 0. On failure InvokeAutomation empties it again and
        // the code travels in the exception record.
        SetNumber(result, code);
        return CodeOutcome(code);
      }
      case kAddListLine:
        // Permission is read from the list on each call, and adding and deleting are granted by
        // separate bits.
        if (!(windows.AllowedRowEdits(*list) & kRowsMayBeAdded)) return Fail(kWindowFieldMayNotChange);
        windows.AddLine(*list);
        SetNumber(result, windows.RowCount(*list));
        return {};
      case kDeleteListLine: {
        const std::int32_t line = args[1].GetLong();
        // Lines count from 0: with three rows, 0 to 2 are accepted and 3 is refused with the same
        // code as a list that forbids deleting.
        if (line < 0 || line >= windows.RowCount(*list) || !(windows.AllowedRowEdits(*list) & kRowsMayBeDeleted))
          return Fail(kWindowFieldMayNotChange);
        windows.DeleteLine(*list, line);
        SetNumber(result, windows.RowCount(*list));
        return {};
      }
      case kGetDialogHandle: {
        CForm* window = windows.ListWindow(*list);
        // A list without a window, like an item without a list in GetListHandle, answers handle 0
        // as a success, not an error.
        SetNumber(result, window ? std::int64_t(windows.HandleForWindow(*window)) : 0);
        return {};
      }
      default:
        SetNumber(result, windows.RowCount(*list));
        return {};
    }
  }
  CForm* window = WindowOf(args[0]);
  if (!window) return Fail(kBadReference);
  switch (dispid) {
    case 11: {  // GetField
      std::string text;
      windows.GetItemText(*window, ItemOf(*window, args[1]), text);
      SetText(result, text);
      return {};
    }
    case 12: {  // SetField
      // The item is taken by number only; a caller that has a name can get its number from
      // GetFieldNumber.
      const std::string text = args[2].GetString();
      const OSErr code = windows.SetItemFromText(*window, std::int16_t(args[1].GetLong()), text, false);
      if (code == 0) SetText(result, text);
      return CodeOutcome(code);
    }
    case 17: {  // GetListHandle
      CListPane* list = windows.FindItemPane(*window, args[1].GetString());
      SetNumber(result, list ? std::int64_t(windows.HandleForList(*list)) : 0);
      return {};
    }
    case 20:  // GetFieldNumber
      SetNumber(result, windows.FindItemIndex(*window, args[1].GetString()));
      return {};
    case 21:  // GetFieldName
      SetText(result, windows.ItemName(*window, std::int16_t(args[1].GetLong())));
      return {};
    default:  // GetFieldCount
      SetNumber(result, windows.ItemCount(*window));
      return {};
  }
}

Outcome RunMethod(MAutomationApplication& app, const Method& method, std::uint16_t flags, const CCallArguments& args,
                  Variant& result, ExceptionRecord& exception) {
  switch (method.dispid) {
    case 1:
      return OpenMethod(app, args);
    case 23:
      return NewMethod(args);
    case 2:
      // A busy program ignores Quit, yet the caller is still answered with success.
      if (!app.IsBusy()) app.Quit();
      return {};
    case 3:
      return CloseMethod(app);
    case 7:
      return CalcPeriodOfMethod(args, result);
    case 8:
      // The failure has code 0 and no description; only the exception status shows that the call
      // was refused.
      if (!(flags & DISPATCH_PROPERTYGET)) return Fail(0);
      SetText(result, ProgramVersionNumber());
      return {};
    case 9:
      return EvaluateMethod(app, args, result);
    case 4:
    case 10:
      if (!AutomationDocumentOpen()) {
        LogMessage("[ERROR] Invoke::Import - no context");
        return Fail(kAutomationNoDocument, "No document is open");
      }
      if (!AutomationDocumentReady() || app.IsBusy()) {
        LogMessage("[ERROR] Invoke::Import - busy");
        return Fail(kAutomationBusy, "Brantovale is busy");
      }
      {
        // Identifier 4 takes its source as a file path, 10 as the data itself. The description
        // must be copied into the Outcome, because InvokeAutomation overwrites the record's
        // description from there.
        const std::int32_t code = AutomationImport(method.dispid == 4, args.InAutomationOrder(), result, exception);
        return code == 0 ? Outcome{} : Fail(code, exception.description);
      }
    case 5:
      if (!AutomationDocumentOpen()) {
        LogMessage("[ERROR] Invoke::Export - no context");
        return Fail(kAutomationNoDocument, "No document is open");
      }
      return CodeOutcome(AutomationExport(args.InAutomationOrder(), result));
    case 6:
      if (!AutomationDocumentOpen()) return Fail(kAutomationNoDocument, "No document is open");
      if (app.IsBusy() || !AutomationDocumentReady())
        return Fail(kAutomationBusy, "Brantovale is busy, can not generate report document");
      return CodeOutcome(AutomationDoReport(args.InAutomationOrder(), result));
    default:
      return WindowMethod(method.dispid, args, result);
  }
}

}  // namespace

std::int32_t AutomationDispatchId(const std::string& name) {
  for (const Method& method : Methods())
    if (StrCaseEqual(method.name, name)) return method.dispid;
  return 0;
}

std::string AutomationMethodName(std::int32_t dispid) {
  const Method* method = FindMethod(dispid);
  return method ? method->name : std::string();
}

bool AutomationDocumentOpen() { return LocalDocumentIsOpen() || IsDocumentOpen(); }

bool AutomationDocumentReady() {
  // The state is read only once gGlobal exists, so a document that is open but not yet set up
  // answers false and is treated as busy by the callers.
  return AutomationDocumentOpen() && gGlobal && gGlobal->StateCode() == kDocumentStateOpen;
}

InvokeStatus InvokeAutomation(MAutomationApplication& application, std::int32_t dispid, std::uint16_t flags,
                              const std::vector<Variant>& callOrder, Variant& result, ExceptionRecord& exception) {
  // Both outputs are cleared first, so a caller may reuse them without seeing values from an
  // earlier call.
  exception = ExceptionRecord{};
  result = Variant{};
  const Method* method = FindMethod(dispid);
  if (!method) {
    // Not a method of the object: nothing is done, and the caller is told so.
    if (!HeadlessFlag) application.Beep();
    return InvokeStatus::kMemberNotFound;
  }
  if (method->arguments >= 0 && callOrder.size() != std::size_t(method->arguments)) {
    // Set before the switch, so the record carries code 14 whichever status the method's row asks
    // for.
    exception.code = kAutomationBadCount;
    switch (method->wrongCount) {
      case WrongCount::kMemberNotFound:
        return InvokeStatus::kMemberNotFound;
      case WrongCount::kRaise:
        LogMessage("[ERROR] DISP_E_EXCEPTION");
        return InvokeStatus::kException;
      default:
        if (method->dispid == 8) {
          LogMessage("[ERROR] Invoke::Version - DISP_E_BADPARAMCOUNT");
        } else if (method->dispid == 1 || method->dispid == 23 || method->dispid == 5 || method->dispid == 9) {
          LogMessage("[ERROR] Invoke::%s - DISP_E_BADPARAMCOUNT", method->name.c_str());
        }
        return InvokeStatus::kBadParamCount;
    }
  }
  // Methods declared with 0 or -1 arguments get an empty list, so their handlers must not index
  // it.
  const CCallArguments arguments(method->arguments > 0 ? callOrder : std::vector<Variant>{});
  Outcome outcome;
  try {
    outcome = RunMethod(application, *method, flags, arguments, result, exception);
  } catch (const std::exception& failure) {
    // Nothing raises into the caller: a failure inside a method is its failure.
    outcome = Fail(kAutomationBusy, failure.what() ? failure.what() : "");
  }
  if (!outcome.failed) return InvokeStatus::kOk;
  // A method may have set a result before it failed, as the import does with its false.
  result = Variant{};
  std::int32_t code = outcome.code;
  exception.description = outcome.description;
  // Codes of the error list get their text here and are moved up by 10000: 502 becomes 10502. Code
  // 511 keeps the description the method gave and becomes 10511. Codes outside the range, such as
  // 10009 or 9963, pass unchanged with their own description.
  if (code >= 500 && code <= 600) {
    if (code != 511) {
      Str255 text;
      GetAutomationErrorText(text, code);
      exception.description = PStrToString(text);
    }
    code += 10000;
  }
  exception.code = code;
  LogMessage("[ERROR] DISP_E_EXCEPTION");
  return InvokeStatus::kException;
}
