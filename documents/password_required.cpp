/*
 * Asks for a document's password through the current UI port and hands the answer to the log-in
 * code as a LoginWindowResult. A custom prompt waits in sPrompt until the next window takes it or
 * the process state is reset. Password bytes are wiped before their strings are emptied or
 * dropped.
 */
#include "documents/password_required.h"

#include <openssl/crypto.h>

#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "platform/ui_port.h"

namespace {

constexpr char kStandardPrompt[] = "Please type the password for this file:";

std::string sPrompt;
const ProcessStateReset kResetPasswordPrompt([] { sPrompt.clear(); });

// The first maximum characters of text (UTF-8), in place.
void CutToCharacters(std::string& text, std::size_t maximum) {
  // Counts lead bytes and skips continuation bytes, so a character isn't split. With maximum 29,
  // 28 letters, a two-byte "é" and "tail" are cut at byte 30, the "t".
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (characters++ == maximum) {
      OPENSSL_cleanse(text.data() + at, text.size() - at);
      text.resize(at);
      return;
    }
  }
}

}  // namespace

void SetPasswordRequiredPrompt(const std::string& prompt) { sPrompt = prompt; }

bool RunPasswordRequiredWindow(const std::string& documentName, LoginWindowResult& result) {
  (void)documentName;
  PasswordRequest request;
  request.title = "Password Required";
  request.prompt = sPrompt.empty() ? kStandardPrompt : sPrompt;
  request.label = "Password:";
  request.maximum = kPasswordRequiredMaximum;
  request.saveBox = "Add to Keychain";
  sPrompt.clear();
  PasswordAnswer answer;
  const bool ok = CurrentUIPort().AskPassword(request, answer);
  // clear() and resize() only shorten a string, so the old bytes are overwritten first. Doing this
  // before ok is tested leaves Cancel with an empty password.
  OPENSSL_cleanse(result.password.data(), result.password.size());
  result.password.clear();
  result.saveCredential = false;
  if (ok) {
    CutToCharacters(answer.password, kPasswordRequiredMaximum);
    result.password = answer.password;
    result.saveCredential = answer.save;
  }
  OPENSSL_cleanse(answer.password.data(), answer.password.size());
  return ok;
}

BV_STARTUP_CODE void InstallPasswordRequiredWindow() { SetPasswordWindowRoutine(&RunPasswordRequiredWindow); }
