// What the preview sends elsewhere, as the preview window's PDF and e-mail commands do it:
// the proposed name of a preview's PDF, the whole spool replayed into one PDF, and the
// e-mail of a spool with its message prepared by the mail script handlers of the
// "__MailForm" script when one is loaded ("DoMailForm" agrees to send, "GetMailParameters"
// answers the recipients, subject and bodies). Main thread.
#pragma once

#include <string>

#include "foundation/rect.h"
#include "output/spool_mail.h"

class CSpoolFile;

// The file name proposed for a preview's PDF: the title cut before " @" (see
// MailAttachmentBaseName), made safe as a file name, with ".pdf" added while the name is
// shorter than 255 bytes.
std::string ProposedPDFName(const std::string& title);

// Every page of the spool, "eject:" markers ignored, into one PDF at path. 0, or
// kPDFNotWrittenErr (no file left).
OSErr SaveSpoolAsPDF(CSpoolFile& spool, const Rect& paper, const Rect& page, float scale, const std::string& path);

enum class MailPreparation {
  kReady,      // the script handlers gave (or left) the message: send it
  kAbandoned,  // DoMailForm did not answer 1: nothing is sent
  kNoHandler,  // no "__MailForm:DoMailForm": the Mail Attachment window asks instead
};
// Runs "__MailForm:DoMailForm" with the number 0 and, when it answers 1,
// "__MailForm:GetMailParameters", whose array's "to", "subject", "html" and "text" (each
// when present) replace those of mail. Another answer logs "[ERROR] bad return from
// __MailForm:DoMailForm" and leaves mail as it was.
MailPreparation PrepareMailFromScripts(SpoolMail& mail);

// The e-mail command on a spool: with individual addresses in the spool (per-form
// markers) they are used; otherwise the message is prepared by the mail script handlers
// (without them, in a run without windows, nothing is sent). Then EmailSpoolPages.
SpoolMailResult EmailPreview(CSpoolFile& spool, const std::string& title, float scale, SpoolMail mail);

// EmailPreview of the spool document at path, which is then deleted; nothing is sent when
// it cannot be read.
SpoolMailResult EmailSpoolDocument(const std::string& path, const std::string& title, const SpoolMail& mail);

// EmailSpoolDocument with the current mail values, each marked form to its own address only
// (no recipients of the message's own), logging "[INFO] <sent> <what>(s) e-mailed, <n>
// without an address".
SpoolMailResult EmailSpoolDocumentPerRecipient(const std::string& path, const std::string& title, const char* what);
