/*
 * Carries out the file calls of scripts on CTextFile objects. IntrinsicFileOpen takes a path
 * through three steps: ChooseOpenPath expands the pseudo-folders, AllowedPath puts the outcome to
 * the sandbox, and OpenByMode creates or opens the file. The open file then goes into the handle
 * registry under kFiles, and the script keeps only its number. Later calls get the file back
 * through FileArgument, and a null from it means that the call must end at once. File_Move and
 * CreateFolder work on paths alone and use no handle.
 */
#include "script/builtins/file_builtins.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/script_sandbox.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"
#include "storage/file.h"
#include "storage/temp_folder.h"
#include "storage/text_file.h"

namespace {

namespace fs = std::filesystem;

// While this is null, or answers an empty string, File_Open("STDIN") counts as cancelled and the
// script gets handle 0.
StatementFileSource gStatementFileSource = nullptr;
const ProcessStateReset kResetStatementFileSource([] { gStatementFileSource = nullptr; });

constexpr std::int32_t kModeMax = 99;
constexpr std::int32_t kOutputBufferSize = 4096;
// The size of one read, not a limit on the line: IntrinsicFileReadLine joins pieces until the line
// ends.
constexpr std::int32_t kLinePiece = 2048;
constexpr std::size_t kPseudoNameMax = 255;
// Mode "a" takes this code and the next two to mean that the file is not there yet, and creates
// it; other errors are passed on.
constexpr OSErr kFileNotFoundErr = -43;
constexpr OSErr kDirNotFoundErr = -35;
constexpr OSErr kFileUnknownErr = -1401;
constexpr OSErr kUserCancelled = -128;
constexpr FourCharCode kTextCreator = MakeFourCharCode("D*iz");
constexpr FourCharCode kTextType = MakeFourCharCode("TEXT");
constexpr FourCharCode kAnyCreator = MakeFourCharCode("????");
// An array and not a pointer, so that sizeof counts the characters and the closing zero: sizeof -
// 1 is 4 here and 6 for "CACHE/".
constexpr char kTempPrefix[] = "TMP/";
constexpr char kCachePrefix[] = "CACHE/";

ScriptHandleFamily constexpr kFiles = ScriptHandleFamily::kFile;

// A name of a pseudo-folder ("TMP/", "CACHE/") must be one plain file name.
bool IsPlainName(const std::string& name) {
  // With both separators and the two dot names refused, the name cannot lead out of the folder it
  // is appended to: "TMP/../../x.txt" leaves "../../x.txt", which fails on its slash.
  return !name.empty() && name.size() <= kPseudoNameMax && name != "." && name != ".." &&
         name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

// Searching backwards from position 0 can match only at the start. Case counts, so "tmp/x" is an
// ordinary path.
bool HasPrefix(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The file a File_Open path names before the sandbox judges it; empty when it names none.
std::string ChooseOpenPath(const std::string& path, const std::string& mode) {
  // The mode arrives here without its buffering letter, so "bw" qualifies too. In other modes a
  // "TMP/" path is qualified like an ordinary one.
  if (HasPrefix(path, kTempPrefix) && mode == "w") {
    const std::string rest = path.substr(sizeof kTempPrefix - 1);
    if (!IsPlainName(rest)) return {};
    const std::string folder = PrivateTempFolder();
    if (folder.empty()) return {};
    // The process id and the random suffix give each open a file of its own, even for the same
    // name; the script learns the real name from File_Path. No slash is added, so the folder must
    // end in one.
    return folder + std::to_string(::getpid()) + "-" + RandomNameSuffix() + "-" + rest;
  }
  if (HasPrefix(path, kCachePrefix)) {
    const std::string rest = path.substr(sizeof kCachePrefix - 1);
    if (!IsPlainName(rest)) return {};
    std::error_code error;
    // An error is not reported here; the open that follows fails if the folder is missing.
    fs::create_directories(ScriptCacheFolder(), error);
    return ScriptCacheFolder() + "/" + rest;
  }
  return QualifyScriptPath(path);
}

// Creates or opens file by mode; 0 or the file error.
OSErr OpenByMode(CTextFile* file, const std::string& mode, bool text) {
  const FourCharCode creator = text ? kTextCreator : kAnyCreator;
  if (mode == "w") {
    const OSErr error = file->CreateReplacing(creator, kTextType, false);
    return error ? error : file->Open(GENERIC_READ | GENERIC_WRITE);
  }
  // The file is opened first and created only when it is missing, so existing content is kept. The
  // mark is moved to the end once, at opening.
  if (mode == "a") {
    OSErr error = file->Open(GENERIC_READ | GENERIC_WRITE);
    if (error == kFileNotFoundErr || error == kDirNotFoundErr || error == kFileUnknownErr) {
      error = file->Create(creator, kTextType, false);
      if (!error) error = file->Open(GENERIC_READ | GENERIC_WRITE);
    }
    return error ? error : file->SetMark(0, kMarkFromEnd);
  }
  if (mode == "r+") return file->Open(GENERIC_READ | GENERIC_WRITE);
  // Whatever is left opens read only and creates nothing: "r", an empty mode, and also "W", since
  // case counts.
  return file->Open(GENERIC_READ);
}

bool IsTextExtension(const std::string& path) {
  const int dot = PathExtensionOffset(path.c_str());
  if (dot < 0) return false;
  std::string extension = path.substr(static_cast<std::size_t>(dot) + 1);
  // The cast matters because tolower is undefined for negative values, which bytes above 127 have
  // where char is signed.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "txt" || extension == "text" || extension == "csv" || extension == "xml" ||
         extension == "json" || extension == "tsv" || extension == "log" || extension == "html";
}

// The file of the first argument, after the count check; null after an error.
CScriptFile* FileArgument(CParser* parser, ParameterArray* args, std::int32_t least, std::int32_t most) {
  // The count comes first, so that argument 0 exists when it is looked up.
  if (!CheckArgumentCount(parser, args, least, most)) return nullptr;
  return HandleArgument<CScriptFile>(parser, args, 0, kFiles);
}

// The sandbox test of a script path: its canonical form, or false after error 24.
bool AllowedPath(CParser* parser, const std::string& path, std::string& resolved) {
  // Callers must go on with resolved and not with path, so that the file they touch is the one
  // that was judged.
  if (IsScriptPathAllowed(path, &resolved)) return true;
  ReportError(parser, kErrPrivilege);
  return false;
}

// Moves from to to, replacing to: rename, or copy and delete across file systems.
bool MoveReplacing(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  // Only a move between file systems goes on to the copy; after another error the call has changed
  // nothing.
  if (errno != EXDEV) return false;
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (error) return false;
  // The source goes only after a complete copy. If it cannot be removed, the answer is false
  // although the copy exists.
  return fs::remove(from, error) && !error;
}

}  // namespace

BV_STARTUP_CODE void SetStatementFileSource(StatementFileSource source) { gStatementFileSource = source; }

CScriptFile::~CScriptFile() {
  if (mFile) mFile->Dispose();
}

// Wrong arguments, missing rights and refused paths end in a script error. A file that is allowed
// but cannot be opened is only logged, and the script sees handle 0.
void IntrinsicFileOpen(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (gNoSideEffects) return ReportError(parser, kErrNotNow);
  if (!parser->MayAccessFiles() || gNoRemoteMode) return ReportError(parser, kErrPrivilege);
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string path;
  if (!TextArgument(parser, args, 0, path)) return;
  std::string mode = "r+";
  bool buffered = false;
  if (args->Count() > 1) {
    if (!TextArgument(parser, args, 1, mode)) return;
    // A leading letter chooses the buffering and is taken off: "bw" becomes a buffered "w", "uw" a
    // plain "w". A lone "b" leaves an empty mode, which opens read only.
    if (!mode.empty() && (mode[0] == 'b' || mode[0] == 'u')) {
      buffered = mode[0] == 'b';
      mode.erase(0, 1);
    }
    if (mode.size() > kModeMax) mode.resize(kModeMax);
  }
  result->SetHandle(0);
  // "STDIN" of a statement importer script is the statement it imports, read only.
  if (path == "STDIN" && gStatementFileSource && !gStatementFileSource().empty()) {
    // The path comes from the installed source and not from the script, and "r" overrides the mode
    // the script asked for.
    path = gStatementFileSource();
    mode = "r";
    auto* file = new CTextFile;
    file->SetPath(path.c_str());
    // From here the holder owns the file, so the early return below frees it.
    auto holder = std::make_unique<CScriptFile>(file);
    if (const OSErr error = OpenByMode(file, mode, true)) {
      LogMessage("[ERROR] File_Open error code %d on path '%s'", error, path.c_str());
      return;
    }
    result->SetHandle(AddScriptHandle(kFiles, parser, std::move(holder)));
    return;
  }
  // The open and save dialogs of an empty path or "STDIN" belong to the windowed program;
  // without them the call is cancelled.
  if (path.empty() || path == "STDIN") return;
  std::string resolved;
  const std::string chosen = ChooseOpenPath(path, mode);
  if (chosen.empty() || !AllowedPath(parser, chosen, resolved)) {
    // AllowedPath has reported its own refusal; an empty choice never reached it and is reported
    // here, so each case gives one error.
    if (chosen.empty()) ReportError(parser, kErrPrivilege);
    return;
  }
  auto* file = new CTextFile;
  file->SetPath(resolved.c_str());
  auto holder = std::make_unique<CScriptFile>(file);
  // An empty path after SetPath counts as a bad name, and no open is tried.
  const OSErr error = file->GetPath()[0] ? OpenByMode(file, mode, IsTextExtension(resolved)) : kBadFileNameErr;
  if (error) {
    LogMessage("[ERROR] File_Open error code %d on path '%s'", error, resolved.c_str());
    return;
  }
  if (buffered) file->SetBufferSize(kOutputBufferSize);
  result->SetHandle(AddScriptHandle(kFiles, parser, std::move(holder)));
}

void IntrinsicFileClose(CParser* parser, ParameterArray* args, ScriptValue*) {
  // The lookup serves only as a check: a forged or closed handle ends here, before the registry is
  // changed.
  if (!FileArgument(parser, args, 1, 1)) return;
  RemoveScriptHandle(kFiles, (*args)[0]->payload.scriptHandle);
}

void IntrinsicFilePath(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (gNoRemoteMode) return ReportError(parser, kErrPrivilege);
  // This is the resolved path that was opened, not the text the script passed to File_Open.
  if (CScriptFile* file = FileArgument(parser, args, 1, 1)) result->SetText(file->File()->GetPath());
}

void IntrinsicFileGetLength(CParser* parser, ParameterArray* args, ScriptValue* result) {
  CScriptFile* file = FileArgument(parser, args, 1, 1);
  if (!file) return;
  std::uint32_t length = 0;
  // Waiting output counts: the length is what the file will hold.
  if (file->File()->Flush() || file->File()->GetEOF(&length)) return ReportError(parser, kErrFileAccess);
  result->SetNumber(length);
}

void IntrinsicFileSetMark(CParser* parser, ParameterArray* args, ScriptValue* result) {
  CScriptFile* file = FileArgument(parser, args, 2, 2);
  double offset = 0;
  if (!file || !NumberArgument(parser, args, 1, offset)) return;
  // The sign is tested before the cast, and the offset counts bytes from the start of the file.
  if (offset < 0 || file->File()->SetMark(static_cast<std::int64_t>(offset), kMarkFromStart))
    return ReportError(parser, kErrFileAccess);
  result->SetNumber(offset);
}

void IntrinsicFileGetMark(CParser* parser, ParameterArray* args, ScriptValue* result) {
  CScriptFile* file = FileArgument(parser, args, 1, 1);
  std::uint32_t mark = 0;
  if (!file) return;
  if (file->File()->GetMark(&mark)) return ReportError(parser, kErrFileAccess);
  result->SetNumber(mark);
}

void IntrinsicFileRead(CParser* parser, ParameterArray* args, ScriptValue* result) {
  CScriptFile* file = FileArgument(parser, args, 1, kAnyArgumentCount);
  if (!file) return;
  CTextFile* text = file->File();
  std::uint32_t length = 0;
  std::uint32_t mark = 0;
  if (text->Flush() || text->GetEOF(&length) || text->GetMark(&mark)) return ReportError(parser, kErrFileAccess);
  // A mark past the end gives 0 instead of wrapping round to a huge unsigned count.
  std::uint32_t count = length > mark ? length - mark : 0;
  // Without a second argument this refers to argument 0 merely to have something to bind to; it is
  // read only when the count exceeds 1.
  const ScriptValue& limit = *(*args)[args->Count() > 1 ? 1 : 0];
  // The limit can only lower the count; one that is negative or no number is ignored. With 13
  // bytes, the mark at 5 and a limit of 3, 8 bytes remain and 3 are read.
  if (args->Count() > 1 && limit.kind == kValueNumber && limit.payload.number >= 0 &&
      limit.payload.number < static_cast<double>(count))
    count = static_cast<std::uint32_t>(limit.payload.number);
  // Tested after the limit is applied, so a larger file can still be read in parts.
  if (count >= kFileReadLimit) return ReportError(parser, kErrFileAccess);
  std::string bytes(count, '\0');
  if (count && text->ReadSome(bytes.data(), count)) return ReportError(parser, kErrFileAccess);
  result->SetText(bytes);
}

void IntrinsicFileReadLine(CParser* parser, ParameterArray* args, ScriptValue* result) {
  CScriptFile* file = FileArgument(parser, args, 1, kAnyArgumentCount);
  if (!file) return;
  std::string line;
  char piece[kLinePiece];
  for (;;) {
    const std::int32_t got = file->File()->ReadLine(piece, kLinePiece, kAnyLineEnd);
    if (got <= 0) break;
    line.append(piece, static_cast<std::size_t>(got));
    const char last = piece[got - 1];
    // A full piece without a line end means that the line goes on. A line of 5000 characters and
    // its newline arrives as 2048, 2048 and 905 bytes.
    if (got < kLinePiece || last == '\r' || last == '\n') break;
  }
  result->SetText(line);
}

void IntrinsicFileWrite(CParser* parser, ParameterArray* args, ScriptValue* result) {
  CScriptFile* file = FileArgument(parser, args, 2, 2);
  std::string_view text;
  if (!file || !TextArgumentView(parser, args, 1, text)) return;
  // Empty text answers 0 without touching the file. Otherwise a failed write is no script error:
  // its code is the result, and the script has to test it.
  const OSErr error = text.empty() ? noErr
                                   : file->File()->WriteSome(text.data(), static_cast<std::uint32_t>(text.size()));
  result->SetNumber(error);
}

void IntrinsicFileMove(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (gNoRemoteMode || !parser->MayAccessFiles()) return ReportError(parser, kErrPrivilege);
  if (!CheckExactCount(parser, args, 2)) return;
  std::string from;
  std::string to;
  if (!TextArgument(parser, args, 0, from) || !TextArgument(parser, args, 1, to)) return;
  result->SetNumber(0);
  // The save dialog of an empty destination belongs to the windowed program: cancelled.
  if (to.empty()) return result->SetNumber(kUserCancelled);
  std::string target;
  std::string source;
  // Both paths are judged before anything on disk changes.
  if (!AllowedPath(parser, QualifyScriptPath(to), target)) return;
  if (!AllowedPath(parser, QualifyScriptPath(from), source)) return;
  std::error_code error;
  // symlink_status looks at a link itself, so a link at the target is found even when it points
  // nowhere, and the link is removed, not what it names. A failed removal answers the negated
  // system error.
  if (fs::exists(fs::symlink_status(target, error)) && !fs::remove(target, error))
    return result->SetNumber(error ? -error.value() : kErrFileAccess);
  result->SetNumber(MoveReplacing(source, target) ? 0 : kErrFileAccess);
}

void IntrinsicCreateFolder(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2)) return;
  std::string parent;
  std::string name;
  if (!TextArgument(parser, args, 0, parent) || !TextArgument(parser, args, 1, name)) return;
  if (gNoRemoteMode || !parser->MayAccessFiles() || !IsPlainName(name)) return ReportError(parser, kErrPrivilege);
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  // The folder made is judged, not only its parent.
  std::string child;
  if (!AllowedPath(parser, parent + "/" + name, child)) return;
  result->SetNumber(0);
  std::error_code error;
  // Only one level is made: the parent must already be a folder, otherwise the answer stays 0.
  if (!fs::is_directory(fs::path(child).parent_path(), error)) return;
  fs::create_directory(child, error);
  // The answer tells whether the folder is there now, so one that existed before also gives 1,
  // while a plain file of that name gives 0.
  result->SetNumber(fs::is_directory(child, error) ? 1 : 0);
}
