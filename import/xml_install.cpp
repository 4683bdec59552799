/*
 * Gathers one child of an "install" element through Start, Text and End, and on End sends it down
 * the script path or the form path. Both paths pass the same gates in order: privilege, trusted
 * signature, the stop for a check, the "edit_scripts" mutex and the store in the document, before
 * the head script host, if there is one, gets the item. A form's checksum is compared ahead of its
 * signature. A failed gate logs, adds one to the errors of the shared result and ends that element
 * only.
 */
#include "import/xml_install.h"

#include <cstdlib>

#include "accounting/shared_locks.h"
#include "foundation/app_flags.h"
#include "foundation/base64.h"
#include "foundation/checksum.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/privileges.h"
#include "script/compiler/document_scripts.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "scriptide/packages/code_signature.h"

namespace {

constexpr char kScriptsMutex[] = "edit_scripts";
constexpr std::uint32_t kChecksumMask = 0x7FFFFFFF;

// Holds the "edit_scripts" mutex for its scope when it was granted.
class StScriptsMutex {
 public:
  // The answer is remembered so that a scope refused the mutex does not release one that somebody
  // else holds.
  StScriptsMutex() : mHeld(AcquireNamedMutex(kScriptsMutex)) {}
  ~StScriptsMutex() {
    if (mHeld) ReleaseNamedMutex(kScriptsMutex);
  }
  StScriptsMutex(const StScriptsMutex&) = delete;
  StScriptsMutex& operator=(const StScriptsMutex&) = delete;
  bool Held() const { return mHeld; }

 private:
  bool mHeld;
};

// The first match wins. An attribute given as empty and one left out both return an empty string,
// and only present tells them apart.
std::string Attribute(const XMLAttributes& attributes, const char* name, bool& present) {
  for (const auto& [key, value] : attributes)
    if (key == name) {
      present = true;
      return value;
    }
  present = false;
  return {};
}

// Whether the signature text signs bytes under the trusted signers.
bool SignedByTrustedSigner(const std::string& bytes, const std::string& signature) {
  const TrustedSigners trusted = TrustedSignerList();
  return !signature.empty() && VerifyTextSignature(bytes, signature, &trusted);
}

}  // namespace

void CXMLInstaller::Start(const std::string& name, const XMLAttributes& attributes, std::uint32_t line) {
  mLine = line;
  mKind = name == "script" ? Kind::kScript : name == "form" ? Kind::kForm : Kind::kNone;
  mText.clear();
  // Any other element leaves before its attributes are read, so it cannot change the name, enable
  // or checksum carried to the next one.
  if (mKind == Kind::kNone) return;
  bool present = false;
  const std::string named = Attribute(attributes, "name", present);
  if (present) mName = named;
  const std::string enable = Attribute(attributes, "enable", present);
  // Only the exact text "true" enables: "TRUE" or "1" gives false.
  if (present) mEnable = enable == "true";
  const std::string checksum = Attribute(attributes, "checksum", present);
  if (present) mChecksum = std::uint32_t(std::strtoul(checksum.c_str(), nullptr, 10));
  // A signature belongs to its own element only.
  mSignature = Attribute(attributes, "sig", present);
}

void CXMLInstaller::Text(const char* bytes, std::size_t count) {
  if (mKind != Kind::kNone) mText.append(bytes, count);
}

void CXMLInstaller::End() {
  const Kind kind = mKind;
  // Cleared first, so that Text drops whatever stands between this element and the next.
  mKind = Kind::kNone;
  // An element with no name so far, or with no text, is passed over without an error.
  if (kind != Kind::kNone && !mName.empty() && !mText.empty()) {
    if (kind == Kind::kScript) {
      InstallScript(mLine);
    } else {
      InstallForm(mLine);
    }
  }
  mText.clear();
}

void CXMLInstaller::Refuse(std::uint32_t line, const std::string& what) {
  LogMessage("[ERROR] Line %d: %s", int(line), what.c_str());
  ++mResult.errors;
}

bool CXMLInstaller::Permitted(std::uint32_t line, const char* kind) {
  if (RecordPrivilegeCheck(kScriptingPrivilege, false)) return true;
  Refuse(line, std::string("Could not import ") + kind + " " + mName + ". Installing it needs the Scripting privilege");
  return false;
}

void CXMLInstaller::InstallScript(std::uint32_t line) {
  const std::string name = CutUTF8(mName, kMaxScriptName);
  if (!Permitted(line, "script")) return;
  // Converted before the signature is checked, so the text verified is the very text stored and
  // loaded below.
  const std::string text = ConvertLineEnds(mText);
  if (!SignedByTrustedSigner(text, mSignature)) {
    Refuse(line, "Could not import script " + name + ". It is not signed by a trusted signer");
    return;
  }
  // A check installs nothing.
  if (!mResult.importAfterCheck) return;
  bool enable = mEnable;
  if (enable) {
    const std::string detail = "Do you want to activate the script named \"" + name +
                               "\"? You should only install scripts from trusted sources.";
    // A run without windows answers nothing: its scripts come in inactive.
    enable = DoAlert("Activate script?", detail.c_str(), 0, nullptr, "Activate", "Install deactivated", nullptr, 0) == 1;
  }
  // Taken after the question, so the mutex is not held while an alert waits for its answer; it
  // then stays held until the function returns.
  StScriptsMutex mutex;
  if (!mutex.Held()) {
    Refuse(line, "Could not import script " + name + ". Scripts are being editted by another user");
    return;
  }
  // Stored before the head host gets it, so a failed store leaves the host unchanged.
  if (!StoreDocumentScript(name, text, enable)) {
    Refuse(line, "Could not import script " + name + ". The document cannot keep scripts");
    return;
  }
  if (NativeHelperScript* head = HeadHost()) {
    Str255 pname;
    StringToPStr(name, pname);
    head->LoadScript(pname, text, enable, false, 0, true, false);
  }
  ++mResult.installed;
  LogMessage("Imported script %s", name.c_str());
}

void CXMLInstaller::InstallForm(std::uint32_t line) {
  const std::string name = CutUTF8(mName, kMaxScriptName);
  if (!Permitted(line, "form")) return;
  // Two characters make one byte: "4D6F" has 4 characters and gives the 2 bytes 4D and 6F.
  std::string bytes(mText.size() / 2, '\0');
  HexDecodeBytes(mText.data(), bytes.size(), bytes.data());
  // A damaged form stops here and is reported for its checksum, not its signature; the two log
  // lines count as one error.
  if ((SignedAdler32(0, bytes.data(), std::uint32_t(bytes.size())) & kChecksumMask) != mChecksum) {
    LogMessage("[ERROR] bad form checksum");
    Refuse(line, "Could not import form " + name + ". The checksum was incorrect");
    return;
  }
  if (!SignedByTrustedSigner(bytes, mSignature)) {
    Refuse(line, "Could not import form " + name + ". It is not signed by a trusted signer");
    return;
  }
  if (!mResult.importAfterCheck) return;
  StScriptsMutex mutex;
  if (!mutex.Held()) {
    Refuse(line, "Could not import form " + name + ". Scripts are being editted by another user");
    return;
  }
  if (!StoreDocumentForm(name, bytes)) {
    Refuse(line, "Could not import form " + name + ". The document cannot keep forms");
    return;
  }
  if (NativeHelperScript* head = HeadHost()) {
    Str255 pname;
    StringToPStr(name, pname);
    Handle definition = nullptr;
    // PtrToHand copies the bytes into a new handle, since the local string is gone once this
    // function returns.
    PtrToHand(bytes.data(), &definition, std::int32_t(bytes.size()));
    head->AddScript(pname, definition, true);
  }
  ++mResult.installed;
  LogMessage("Imported form %s", name.c_str());
}
