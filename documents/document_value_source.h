// The script globals' view of the open local document: its file, the document globals
// (gGlobal), the period table (gPeriods), the tax settings and the logged-in user.
// Installed at open and removed at close by the document services (document_services.h).
#pragma once

#include <string>

#include "script/global_value_source.h"

// The name a server document goes by (its name on the server without the extension), which
// DocumentName gives while it is open; set by the server client at the open, cleared at
// the close.
void SetServerDocumentName(std::string name);

class CDocumentValueSource : public CGlobalValueSource {
 public:
  bool IsDocumentOpen() override;
  std::string DocumentPath() override;
  // The file's name without its extension; a server document's name on its server.
  std::string DocumentName() override;
  // Company fields and general texts by their script names (Company_Name, RegNum,
  // BaseCurrency, DocUUID ...); empty for a name the globals do not hold.
  std::string DocumentText(std::string_view name) override;
  double DocumentNumber(std::string_view name) override;
  Date1904 DocumentDate(std::string_view name) override;
  // Flags 0-181 are the booleans, 182 on the chars that follow them.
  std::uint8_t DocumentFlag(int flag) override;
  std::string UserName() override;
  std::string UserInitials() override;

  bool HasPeriodTable() override;
  std::int32_t CurrentPeriod() override;
  std::int32_t PeriodsInYear() override;
  bool PeriodName(std::int32_t period, std::string& name) override;
  // Label 22 (the first tax) is the document's tax name; the others wait for localisation.
  std::string TaxNumberLabel(int code) override;
  // The tax guide report of the document's country; empty for countries without one.
  std::string TaxGuideName() override;

  bool IsReadOnly() override;
  // The company logo among the document's pictures.
  bool HasLogoPicture() override;
};
