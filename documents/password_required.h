// The "Password Required" window: asks for the single password of a document that has no
// named users yet (documents/document_login.h's password window). It takes at most 29
// characters, shows the typing as "*" unless "Show Typing" is on (the UI port draws it),
// and offers "Add to Keychain", which asks the opener to save the password in the
// credential store under "Brantovale User" and the document's name.
#pragma once

#include <string>

#include "documents/document_login.h"

// The most characters the window takes.
constexpr std::size_t kPasswordRequiredMaximum = 29;

// A prompt shown instead of the standard one by the next window only (main thread).
void SetPasswordRequiredPrompt(const std::string& prompt);
// Runs the window: result.password receives what was typed (cut to 29 characters) and
// result.saveCredential the "Add to Keychain" box; false for Cancel, with the password
// left empty.
bool RunPasswordRequiredWindow(const std::string& documentName, LoginWindowResult& result);
// Installs the window as the log-in's password window (start-up).
void InstallPasswordRequiredWindow();
