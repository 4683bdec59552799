#include "admin/document_diagnostics.h"

#include "admin/diagnostic_feedback.h"
#include "admin/ledger_integrity_check.h"

std::string RunDocumentDiagnostics(bool localDocument) {
  (void)localDocument;
  std::string text;
  CDiagnosticFeedback feedback(&text);
  CheckChartStructure(feedback);
  return text;
}
