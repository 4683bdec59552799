// "diagnose": the administration layer's integrity checks of the open document, their
// lines as the reply and, with output=, written to that file too; "dumpsession": a session
// journal written out.
#include <unistd.h>

#include <string>

#include "admin/document_diagnostics.h"
#include "documents/document_open.h"
#include "foundation/log.h"
#include "shell/command_line_app.h"
#include "shell/program_version.h"
#include "storage/data_file.h"
#include "storage/destination_file.h"
#include "storage/file.h"
#include "storage/file_spec.h"
#include "storage/file_spec_io.h"
#include "storage/file_types.h"
#include "storage/session_dump.h"
#include "storage/special_folders.h"

namespace {

// The report file whole, or nothing: it holds the document's figures, so it gets the
// document's own permissions (owner only without a local document).
OSErr WriteReportFile(const std::string& text, const std::string& output) {
  CFileSpec spec;
  if (!spec.SetPath(output.c_str())) return -37;
  const mode_t mode = LocalDocumentIsOpen() ? mode_t(PermissionsOfFile(DocumentFileSpec.path)) : mode_t(0600);
  return ReplaceFileAtomically(spec.path, mode, [&](int fd) -> OSErr {
    CDescriptorDataFile file(spec.path, fd);
    return file.WriteSome(text.data(), std::uint32_t(text.size()));
  });
}

}  // namespace

bool CShellApp::CommandDiagnose(const AssociativeList& parameters) {
  LogMessage("Brantovale version %s", ProgramVersionNumber());
  std::string text;
  if (DocumentIsOpen()) text = RunDocumentDiagnostics(LocalDocumentIsOpen());
  // Written before the reply, so that the reply says whether the file holds the report.
  const std::string output = parameters.Lookup("output");
  if (!output.empty()) {
    const OSErr error = WriteReportFile(text, output);
    if (error != noErr) {
      LogMessage("[ERROR] diagnose: could not write %s (%d)", output.c_str(), int(error));
      // A link or device at the path is refused: the reply says so.
      const std::string refusal = error == kDestinationRefusedErr ? DestinationRefusal(output.c_str()) : "";
      Reply(false, refusal.empty() ? "can't write output file" : refusal, "");
      return true;
    }
  }
  Reply(true, "", text);
  return true;
}

bool CShellApp::CommandDumpSession(const AssociativeList& parameters) {
  if (!LocalDocumentIsOpen()) {
    // The journal is read against the current schema of an open document: an empty one of
    // its own in the temporary folder, left open (the next open closes it first).
    CFileSpec dummy;
    if (dummy.SpecifyInMagicFolderC(kMagicTemporary, "dummy_bv_db", kMagicMayBeNew)) {
      // A scratch document of an earlier run, under its own name or, once saved, under the
      // document extension that saving gives it.
      unlink(dummy.path);
      unlink((std::string(dummy.path) + "." + FileTypeExtension(MakeFourCharCode("BVD8"))).c_str());
      OpenDocumentOptions open;
      open.frontEnd = DocumentFrontEnd::kCommandLine;
      open.sizeCacheByFile = false;
      ::NewDocument(dummy.path, open);
    }
  }
  const std::string output = parameters.Lookup("output");
  // The dump's files are written whole in their paths' place; a link or device there is
  // refused before the journal is read.
  if (const std::string refusal = output.empty() ? "" : DestinationRefusal(output.c_str()); !refusal.empty()) {
    Reply(false, refusal, "");
    return true;
  }
  const std::int32_t dumped = DumpSessionFile(parameters.Lookup("session").c_str(), output.c_str());
  if (dumped < 0) {
    Reply(false, "Error " + std::to_string(dumped) + " accessing session file", "");
  } else {
    Reply(true, "", std::to_string(dumped) + " database transactios dumped");
  }
  return true;
}
