// Installing scripts and custom window definitions from the "install" element of an XML
// import file into the open document:
//
//   <install>
//     <script name="Greeting" enable="true" sig="sig:IDENTITY:BASE64">source text</script>
//     <form name="Entry" checksum="123456" sig="sig:IDENTITY:BASE64">hexadecimal bytes</form>
//   </install>
//
// A script's text is its source; a form's is its stored definition (a FORM resource list)
// as two hexadecimal characters per byte, and its checksum attribute holds the decimal
// SignedAdler32 (from 0) of those bytes with bit 31 cleared. A name, enable or checksum
// attribute left out keeps the value of the element before it in the same "install".
//
// Code that comes inside a data file is installed only when it is signed by a trusted
// signer: the "sig" attribute is a signature text (code_signature.h) over the script's
// text as it is stored (ConvertLineEnds: every line ended by LF, XML having turned CR and
// CR LF into LF already), or over the form's decoded bytes, and must verify
// under the trusted signers of the settings (the maker's key, or the key of its identity).
// The user must hold the Scripting privilege, and scripts of a document on a server are
// changed only while the "edit_scripts" mutex is held. A script asked to be active is
// installed active only after the user agrees ("Activate script?"); a run without windows
// installs it inactive. Installed scripts and forms go into the document's scripts (the
// head script host) and are stored in the document; each is counted in the result's
// installed count, each refusal (privilege, signature, checksum, mutex) in its errors
// with a logged line naming the line where the element starts. A check (the result's
// importAfterCheck 0) refuses as an install would and installs nothing.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "import/import_result.h"

using XMLAttributes = std::vector<std::pair<std::string, std::string>>;

// The handler of one "install" element; fed the events of the elements inside it.
class CXMLInstaller {
 public:
  explicit CXMLInstaller(ImportResult& result) : mResult(result) {}

  // A direct child of "install" starts at the line: "script" and "form" are read, others
  // ignored.
  void Start(const std::string& name, const XMLAttributes& attributes, std::uint32_t line);
  // Character data inside a "script" or "form".
  void Text(const char* bytes, std::size_t count);
  // The child ends: the script or form is installed.
  void End();

 private:
  enum class Kind { kNone, kScript, kForm };
  void InstallScript(std::uint32_t line);
  void InstallForm(std::uint32_t line);
  // Refusals: logged for the line and counted.
  void Refuse(std::uint32_t line, const std::string& what);
  bool Permitted(std::uint32_t line, const char* kind);

  ImportResult& mResult;
  Kind mKind = Kind::kNone;
  std::string mName;
  std::string mText;
  std::string mSignature;
  bool mEnable = false;
  std::uint32_t mChecksum = 0;
  std::uint32_t mLine = 0;
};
