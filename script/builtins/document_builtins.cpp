#include "script/builtins/document_builtins.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <strings.h>

#include "documents/document_hooks.h"
#include "documents/document_login.h"
#include "documents/document_open.h"
#include "documents/record_pictures.h"
#include "documents/transaction_attachments.h"
#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "storage/file_spec.h"
#include "storage/temp_folder.h"

namespace {

constexpr std::size_t kMenuTextMax = 32;
constexpr std::size_t kMaxScriptCommands = 30;
constexpr std::int16_t kFirstScriptCommand = 3230;
constexpr std::size_t kPictureCodeMax = 31;

std::vector<ScriptMenuCommand> sMenuCommands;
const ProcessStateReset kResetMenuCommands([] { sMenuCommands.clear(); });

bool DocumentOpen() { return LocalDocumentIsOpen() || DocumentHooks().IsServerClient(); }

// The picture kind by its first bytes: its file extension, or "" for another kind.
std::string PictureExtension(const std::string& data) {
  if (data.size() >= 2 && std::uint8_t(data[0]) == 0xFF && std::uint8_t(data[1]) == 0xD8) return ".jpg";
  if (data.size() >= 4 && std::uint8_t(data[0]) == 0x89 && data.compare(1, 3, "PNG") == 0) return ".png";
  if (data.compare(0, 4, "%PDF") == 0) return ".pdf";
  if (data.compare(0, 3, "GIF") == 0) return ".gif";
  return {};
}

// A file longer than 4 bytes that begins as a JPEG, PNG, PDF or GIF picture.
bool IsPictureFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char head[8] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  return got > 4 && !PictureExtension(std::string(head, got)).empty();
}

std::int32_t SequenceOf(const std::string& ident) { return std::int32_t(std::strtol(ident.c_str(), nullptr, 10)); }

}  // namespace

const std::vector<ScriptMenuCommand>& ScriptMenuCommands() { return sMenuCommands; }

std::int16_t ScriptMenuIcon(std::uint32_t kind) {
  if (kind == 1 || kind == MakeFourCharCode("BVsl")) return 75;
  if (kind == 3 || kind == MakeFourCharCode("clou")) return 78;
  if (kind == 4 || kind == MakeFourCharCode("pref")) return 79;
  return 77;
}

void IntrinsicOpenDocument(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string path;
  if (!TextArgument(parser, args, 0, path)) return;
  path = CutText(path, 255);
  if (strncasecmp(path.c_str(), "brantovale://", 13) == 0) {
    // Document links are followed by the application's link handler, which scripts do
    // not reach yet.
    LogMessage("[ERROR] OpenDocument: document links cannot be opened from a script");
  } else if (::access(path.c_str(), F_OK) == 0) {
    std::string login;
    if (args->Count() > 1 && !TextArgument(parser, args, 1, login)) return;
    if (!login.empty()) {
      const std::size_t colon = login.find(':');
      SetLoginCredentials(login.substr(0, colon), colon == std::string::npos ? std::string() : login.substr(colon + 1));
    }
    OpenDocumentOptions options;
    options.frontEnd = HeadlessFlag ? DocumentFrontEnd::kCommandLine : DocumentFrontEnd::kWindowed;
    ::OpenDocument(path.c_str(), options);
    ClearLoginCredentials();
  } else {
    LogMessage("[ERROR] File not found at %s", path.c_str());
  }
  result->SetNumber(DocumentOpen() ? 1 : 0);
}

void IntrinsicCloseDocument(CParser*, IntrinsicArgs*, ScriptValue* result) {
  if (LocalDocumentIsOpen()) ::CloseDocument(true);
  result->SetNumber(DocumentOpen() ? 0 : 1);
}

void IntrinsicInstallMenuCommand(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 2)) return;
  std::string text, handler;
  if (!TextArgument(parser, args, 0, text) || !TextArgument(parser, args, 1, handler)) return;
  text = CutText(text, kMenuTextMax);
  handler = CutText(handler, kMenuTextMax);
  std::uint32_t icon = 2;
  if (args->Count() > 2) {
    if ((*args)[2]->kind == kValueNumber) {
      std::int32_t number = 0;
      if (!TruncatedArgument(parser, args, 2, number)) return;
      icon = std::uint32_t(number);
    } else {
      std::string code;
      if (!TextArgument(parser, args, 2, code)) return;
      if (code.size() == 4) {
        const char bytes[5] = {code[0], code[1], code[2], code[3], 0};
        icon = MakeFourCharCode(bytes);
      }
    }
  }
  result->SetNumber(0);
  if (HeadlessFlag || text.empty()) return;
  for (const ScriptMenuCommand& installed : sMenuCommands)
    if (installed.text == text) return result->SetNumber(1);
  if (sMenuCommands.size() >= kMaxScriptCommands) {
    LogMessage("[ERROR] Too meny script commands in menu");
    return;
  }
  const std::string reference = PStrToString(parser->ScriptName()) + ":" + handler;
  sMenuCommands.push_back({text, reference, icon, std::int16_t(kFirstScriptCommand + sMenuCommands.size())});
  result->SetNumber(1);
}

void IntrinsicImportImage(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 3)) return;
  std::string domain, ident, path;
  if (!TextArgument(parser, args, 0, domain) || !TextArgument(parser, args, 1, ident) ||
      !TextArgument(parser, args, 2, path))
    return;
  result->SetNumber(0);
  if (!LocalDocumentIsOpen()) {
    LogMessage(DocumentOpen() ? "[ERROR] pictures of a server document are not reached from scripts"
                              : "[ERROR] no document open");
    return;
  }
  if (!path.empty() && !IsPictureFile(path)) {
    LogMessage("[ERROR] bad image");
    return;
  }
  CFileSpec source;
  if (!path.empty()) source.SetPath(path.c_str());
  bool stored = true;
  if (domain == "transaction") {
    const std::int32_t sequence = SequenceOf(ident);
    if (path.empty()) {
      DeleteTransactionImages(sequence);
    } else {
      stored = LoadTransactionPictureFile(sequence, source);
    }
    if (stored && !SetTransactionHasScan(std::uint32_t(sequence), !path.empty())) {
      LogMessage("[ERROR] Could not update Transaction");
      return;
    }
  } else if (domain == "product" || domain == "key") {
    const std::string code = CutText(ident, kPictureCodeMax);
    if (path.empty()) {
      domain == "product" ? DeletePictureFiles(code) : DeleteUserPictureFiles(code);
    } else {
      stored = LoadPictureFile(code, source, domain == "product" ? kProductPictureKind : kUserPictureKind);
    }
  } else {
    LogMessage("[ERROR] unknown table name");
    return;
  }
  result->SetNumber(stored ? 1 : 0);
}

void IntrinsicExportImage(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2)) return;
  std::string domain, ident;
  if (!TextArgument(parser, args, 0, domain) || !TextArgument(parser, args, 1, ident)) return;
  if (!LocalDocumentIsOpen()) {
    LogMessage(DocumentOpen() ? "[ERROR] pictures of a server document are not reached from scripts"
                              : "[ERROR] no document open");
    return;
  }
  std::string data;
  bool found = false;
  if (domain == "product") {
    found = GetProductImage(CutText(ident, kPictureCodeMax), data);
  } else if (domain == "key") {
    found = GetUserImage(CutText(ident, kPictureCodeMax), data);
  } else if (domain == "transaction") {
    found = GetTransactionImage(SequenceOf(ident), data);
  }
  const std::string extension = found ? PictureExtension(data) : std::string();
  if (extension.empty()) return;
  std::string path;
  const int fd = CreatePrivateTempFile("Fn_ExportImage-", extension.c_str(), path);
  if (fd < 0) return;
  const bool written = ::write(fd, data.data(), data.size()) == ssize_t(data.size());
  ::close(fd);
  if (written) result->SetText(path);
}

void IntrinsicGetLastErrorMessage(CParser*, IntrinsicArgs*, ScriptValue* result) { result->SetText(GetLastMessage()); }
