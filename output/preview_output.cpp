#include "output/preview_output.h"

#include <cstdio>

#include "foundation/log.h"
#include "foundation/pstring.h"
#include "output/mail_values.h"
#include "output/spool_file.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "script/name_table.h"
#include "script/script_value.h"

namespace {

constexpr char kMailScript[] = "__MailForm";

// The loaded "__MailForm" script when it has the handler, else null.
CNativeScript* MailScriptWith(const char* handler) {
  NativeHelperScript* host = HeadHost();
  if (!host) return nullptr;
  Str255 name;
  CToPStr(kMailScript, name);
  CNativeScript* script = FindLoadedScriptInChain(host, name);
  if (!script || !script->IsCode() || !script->mTable) return nullptr;
  Str255 handlerName;
  CToPStr(handler, handlerName);
  return CNameTable::Lookup(script->mTable, handlerName, 1) ? script : nullptr;
}

ScriptValue CallMailHandler(CNativeScript* script, const char* handler, const std::vector<ScriptValue>& arguments) {
  Str255 name;
  CToPStr(handler, name);
  ScriptValue result;
  script->CallHandlerForResult(result, name, arguments);
  return result;
}

}  // namespace

std::string ProposedPDFName(const std::string& title) {
  std::string proposed = MailAttachmentBaseName(title);
  for (const char c : std::string(".pdf"))
    if (proposed.size() < 255) proposed += c;
  return proposed;
}

OSErr SaveSpoolAsPDF(CSpoolFile& spool, const Rect& paper, const Rect& page, float scale, const std::string& path) {
  const bool ignored = spool.ignoreEjects;
  spool.ignoreEjects = true;
  std::int32_t first = 1;
  const OSErr error = spool.Replay(paper, page, scale, path, first, spool.PageCount(), nullptr);
  spool.ignoreEjects = ignored;
  return error;
}

MailPreparation PrepareMailFromScripts(SpoolMail& mail) {
  CNativeScript* script = MailScriptWith("DoMailForm");
  if (!script) return MailPreparation::kNoHandler;
  std::vector<ScriptValue> arguments(1);
  arguments[0].SetNumber(0);
  ScriptValue agreed = CallMailHandler(script, "DoMailForm", arguments);
  const bool go = agreed.kind == kValueNumber && agreed.payload.number == 1;
  agreed.Clear();
  arguments[0].Clear();
  if (!go) return MailPreparation::kAbandoned;
  ScriptValue parameters = CallMailHandler(script, "GetMailParameters", {});
  if (parameters.kind == kValueArray && parameters.payload.array) {
    CAssociativeArray* array = parameters.payload.array;
    for (auto [key, value] : {std::pair{"to", &mail.recipients}, std::pair{"subject", &mail.subject},
                              std::pair{"html", &mail.html}, std::pair{"text", &mail.text}}) {
      Str255 name;
      CToPStr(key, name);
      if (CNameTable::Lookup(array, name, 1)) array->GetStringValue(key, *value);
    }
  } else {
    LogMessage("[ERROR] bad return from __MailForm:DoMailForm");
  }
  parameters.Clear();
  return MailPreparation::kReady;
}

SpoolMailResult EmailPreview(CSpoolFile& spool, const std::string& title, float scale, SpoolMail mail) {
  spool.ignoreEjects = false;
  if (!spool.HasMetaTags()) {
    const MailPreparation prepared = PrepareMailFromScripts(mail);
    if (prepared == MailPreparation::kAbandoned) return {};
    if (prepared == MailPreparation::kNoHandler) {
      LogMessage("[ERROR] the Mail Attachment window is needed to address this e-mail; nothing was sent");
      return {};
    }
  }
  return EmailSpoolPages(spool, title, spool.PaperRect(), spool.PageRect(), scale, mail);
}

SpoolMailResult EmailSpoolDocument(const std::string& path, const std::string& title, const SpoolMail& mail) {
  Owned<CSpoolFile> spool(new CSpoolFile);
  SpoolMailResult result;
  if (spool->SetPath(path.c_str()) != noErr || spool->Open(GENERIC_READ) != noErr ||
      spool->IndexSpoolPages() != noErr) {
    LogMessage("[ERROR] the spool file %s could not be read for e-mail", path.c_str());
  } else {
    result = EmailPreview(*spool, title, spool->Scale(), mail);
  }
  spool->Close();
  std::remove(path.c_str());
  return result;
}

SpoolMailResult EmailSpoolDocumentPerRecipient(const std::string& path, const std::string& title, const char* what) {
  SpoolMail mail = CurrentMailValues();
  mail.recipients = "null";
  const SpoolMailResult mailed = EmailSpoolDocument(path, title, mail);
  LogMessage("[INFO] %d %s(s) e-mailed, %d without an address", mailed.sent, what, mailed.unaddressed);
  return mailed;
}
