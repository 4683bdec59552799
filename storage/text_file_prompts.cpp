// The text-file prompts: a dialog chooses the name, the file layer makes or opens it.
#include "storage/text_file_prompts.h"

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "storage/destination_text_file.h"
#include "storage/file_types.h"
#include "storage/x_data_file.h"

namespace {

// Turns a request for a text file into a dialog call and then into a file object or a path. Save
// prompts pass through AskSaveSpec and CreateChosenFile, which begins a file that the caller has
// to Commit; open prompts pass through AskOpenSpec and OpenChosenFile, which opens for reading.
// The prompts that return a path stop after the dialog and create nothing. All of them share
// gDialogs, so SetTextFileDialogs has to run before a prompt can succeed.
constexpr FourCharCode kText = MakeFourCharCode("TEXT");
constexpr FourCharCode kXML = MakeFourCharCode("XML ");
constexpr FourCharCode kHTML = MakeFourCharCode("HTML");
constexpr FourCharCode kSystemXML = MakeFourCharCode("BVxx");
constexpr FourCharCode kCSV = MakeFourCharCode("CSV ");

TextFileDialogs gDialogs;
const ProcessStateReset kResetTextFileDialogs([] { gDialogs = TextFileDialogs(); });

// A refusal for lack of a dialog looks like a cancel to the caller; only the log line tells them
// apart.
bool AskSaveSpec(CFileSpec& spec, const char* prompt, ConstStr255Param defaultName, const FourCharCode* types,
                 int count) {
  if (!SaveDialogsAvailable()) {
    LogMessage("[ERROR] Output name unspecified in CLI mode (AskSave). Cancelling file creation");
    return false;
  }
  Str255 title;
  CToPStr(prompt, title);
  return gDialogs.askSave(spec, title, defaultName, types, count);
}

// Tests askOpen itself because SaveDialogsAvailable looks at askSave alone, and either pointer may
// be installed without the other. Unlike a save, a refusal here is not logged.
bool AskOpenSpec(CFileSpec& spec, const char* prompt, const FourCharCode* types, int count) {
  if (HeadlessFlag || !gDialogs.askOpen) return false;
  Str255 title;
  CToPStr(prompt, title);
  return gDialogs.askOpen(spec, title, types, count);
}

}  // namespace

bool AskForFolder(const char* prompt, CFileSpec& folder) {
  const FourCharCode types[] = {kFolderKind};
  // No name is proposed for a folder, so an installed askSave has to accept a null defaultName.
  return AskSaveSpec(folder, prompt, nullptr, types, 1);
}

namespace {

// A text file object for path, with crlfLineEnds set.
CTextFile* NewTextFileAt(const CFileSpec& spec) {
  auto* file = new CTextFile;
  file->Init();
  file->crlfLineEnds = true;
  if (file->SetPath(spec.path) != noErr) {
    file->Dispose();
    return nullptr;
  }
  return file;
}

// The chosen file, begun beside its path and returned closed and empty (Commit puts it in
// the path's place). A path that cannot take it (a link, folder, device or FIFO stands
// there, the folder refuses a new file) is reported and refused.
CDestinationTextFile* CreateChosenFile(const CFileSpec& spec) {
  auto* file = new CDestinationTextFile(spec.GetPathString());
  file->crlfLineEnds = true;
  if (const OSErr error = file->Begin()) {
    // A non-empty Refusal() says in words what stands in the way, such as a symbolic link at the
    // path, and is shown as it is. Otherwise the error number is all there is to report.
    if (file->Refusal().empty()) {
      ReportOSError(error);
    } else {
      DoAlert("The file was not written.", file->Refusal().c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    }
    file->Dispose();
    return nullptr;
  }
  return file;
}

// The format follows from the extension of the final path, not from the order of types offered:
// "out.htm" counts as HTML even when text was proposed first.
FourCharCode ChosenFileType(const CFileSpec& spec) { return FileTypeFromExtension(spec.GetExtension()); }

CTextFile* OpenChosenFile(const char* prompt, const FourCharCode* types, int count) {
  CFileSpec spec;
  if (!AskOpenSpec(spec, prompt, types, count)) return nullptr;
  CTextFile* file = NewTextFileAt(spec);
  if (!file) return nullptr;
  if (OSErr error = file->Open(GENERIC_READ)) {
    ReportOSError(error);
    // The caller gets only null and could not free the object, so it is disposed of here.
    file->Dispose();
    return nullptr;
  }
  return file;
}

}  // namespace

// The struct is copied, so the caller's may be a local variable; the functions it points to must
// stay valid.
void SetTextFileDialogs(const TextFileDialogs* dialogs) { gDialogs = dialogs ? *dialogs : TextFileDialogs(); }

bool SaveDialogsAvailable() { return !HeadlessFlag && gDialogs.askSave; }

CDestinationTextFile* AskSaveTextFile(ConstStr255Param defaultName) {
  const FourCharCode types[] = {kText};
  CFileSpec spec;
  if (!AskSaveSpec(spec, "Please name the text file", defaultName, types, 1)) return nullptr;
  return CreateChosenFile(spec);
}

std::string AskSaveFilePath(const char* prompt, const std::string& defaultName, const std::string& folder) {
  // The last dot counts: "my.report.csv" is looked up as "csv". A name without a dot, or an
  // extension that gives type 0, is offered as kText.
  const std::size_t dot = defaultName.rfind('.');
  const FourCharCode type = dot == std::string::npos ? 0 : FileTypeFromExtension(defaultName.substr(dot + 1));
  const FourCharCode types[] = {type != 0 ? type : kText};
  Str255 name;
  StringToPStr(defaultName, name);
  CFileSpec spec;
  // The dialog opens in the folder of the path it is given.
  if (!folder.empty()) spec.SetPath((folder + "/" + defaultName).c_str());
  if (!AskSaveSpec(spec, prompt, name, types, 1)) return {};
  return spec.GetPathString();
}

// The address of the parameter serves as an array of one type, valid until the call returns.
std::string AskOpenFilePath(const char* prompt, FourCharCode type) { return AskOpenFilePath(prompt, &type, 1); }

std::string AskOpenFilePath(const char* prompt, const FourCharCode* types, int count) {
  CFileSpec spec;
  if (!AskOpenSpec(spec, prompt, types, count)) return {};
  return spec.GetPathString();
}

CDestinationTextFile* AskSaveXMLFile(ConstStr255Param defaultName) {
  const FourCharCode types[] = {kXML, kSystemXML};
  CFileSpec spec;
  if (!AskSaveSpec(spec, "Please name the xml file", defaultName, types, 2)) return nullptr;
  return CreateChosenFile(spec);
}

CDestinationTextFile* AskSaveTextOrHTMLFile(ConstStr255Param defaultName, bool* html) {
  const FourCharCode htmlFirst[] = {kHTML, kText};
  const FourCharCode textFirst[] = {kText, kHTML};
  CFileSpec spec;
  if (!AskSaveSpec(spec, "Please name the file and choose a format", defaultName, *html ? htmlFirst : textFirst,
                   2)) {
    return nullptr;
  }
  *html = ChosenFileType(spec) == kHTML;
  // By now *html holds the new choice, even if the file cannot be begun and null is returned. Only
  // a cancelled prompt leaves it as it was.
  return CreateChosenFile(spec);
}

CDestinationTextFile* AskSaveFileAndFormat(ConstStr255Param defaultName, bool* xml) {
  const FourCharCode xmlFirst[] = {kXML, kText, kSystemXML};
  const FourCharCode textFirst[] = {kText, kXML, kSystemXML};
  CFileSpec spec;
  if (!AskSaveSpec(spec, "Please name the file and choose a format", defaultName, *xml ? xmlFirst : textFirst,
                   3)) {
    return nullptr;
  }
  // Both XML types set *xml, so a caller cannot tell from the flag which of them was chosen;
  // "out.bvxml" gives true just as "out.xml" does.
  FourCharCode chosen = ChosenFileType(spec);
  *xml = chosen == kXML || chosen == kSystemXML;
  return CreateChosenFile(spec);
}

CTextFile* ChooseTextFile(int kind) {
  const FourCharCode textOnly[] = {kText};
  const FourCharCode textOrXML[] = {kText, kXML};
  const FourCharCode textOrCSV[] = {kText, kCSV};
  if (kind == 0) return OpenChosenFile("Please select a text file", textOnly, 1);
  return OpenChosenFile("Please select a text file", kind == 2 ? textOrXML : textOrCSV, 2);
}

CTextFile* ChooseBankStatementFile() {
  const FourCharCode types[] = {MakeFourCharCode("QIF "), MakeFourCharCode("OFX "), MakeFourCharCode("QBO "),
                                MakeFourCharCode("QFX "), kText, kXML};
  // The count is passed apart from the array, so a type added above must also be counted here.
  return OpenChosenFile("Please select a QIF, QBO or OFX file", types, 6);
}
