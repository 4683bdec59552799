// Where the global variables of the language read their values: the document globals, the
// period table, the server connection, the mail settings, the navigator and the country's
// labels. Each subsystem that owns one of these overrides its operations in a subclass
// installed with SetGlobalValueSource; until then every operation answers as when no
// document is open and no server, navigator or mail setting exists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/dates.h"

// Operations keyed by name take the canonical name of the global (Company_Name,
// AgingCycle, LastBackup ...), so the owner of the value maps names to its own fields.
// Main thread only.
class CGlobalValueSource {
 public:
  virtual ~CGlobalValueSource() = default;

  // ---- Document globals ----
  // A document is open, locally or on a server.
  virtual bool IsDocumentOpen() { return false; }
  // The open document is on a server.
  virtual bool IsServerDocument() { return false; }
  // The server document also has a local file.
  virtual bool HasLocalFile() { return false; }
  // The document layer has a data file (false: DocumentName reads "<no document is open>").
  virtual bool HasDataFile() { return true; }
  // The full path of a local document, or the document name a server gave.
  virtual std::string DocumentPath() { return {}; }
  // The document's file name, or the document name a server gave.
  virtual std::string DocumentName() { return {}; }
  // Company fields, registration number, base currency, remittance message, DocUUID and
  // the others of text kind.
  virtual std::string DocumentText(std::string_view) { return {}; }
  // AgingCycle, GSTCycleNum, preferredContactRole and the startup sequence numbers.
  virtual double DocumentNumber(std::string_view) { return 0; }
  // GSTCycleEndDate, LastBackup, LastStocktake.
  virtual Date1904 DocumentDate(std::string_view) { return 0; }
  // The numbered document flag byte.
  virtual std::uint8_t DocumentFlag(int) { return 0; }
  // The logged-in user's name and initials.
  virtual std::string UserName() { return {}; }
  virtual std::string UserInitials() { return {}; }
  // The LastModifiedTime of the newest "aged" log entry; 0 without one.
  virtual Date1904 LastAgedTime() { return 0; }

  // ---- Period table and tax ----
  virtual bool HasPeriodTable() { return false; }
  virtual std::int32_t CurrentPeriod() { return 0; }
  virtual std::int32_t PeriodsInYear() { return 0; }
  // The name of period n of the year; false when the table has no such period.
  virtual bool PeriodName(std::int32_t, std::string&) { return false; }
  virtual std::string TaxGuideName() { return {}; }
  // The country's label for code 20 (tax registration number), 21 (company registration
  // number), 22 (first tax) and 23 (second tax).
  virtual std::string TaxNumberLabel(int) { return {}; }
  virtual std::string CountryShortName() { return {}; }

  // ---- Server connection ----
  virtual bool IsReadOnly() { return false; }
  // Average round trip of the recent server requests.
  virtual double AverageRoundTrip() { return 0; }
  virtual std::string RemoteHost() { return {}; }
  // The dates the server sent, already read by the server client.
  virtual Date1904 ServerMaintenanceDate() { return 0; }
  virtual Date1904 ServerBuildDate() { return 0; }
  virtual std::int32_t ServiceFlags() { return 0; }

  // ---- Output, forms, shell ----
  // mailform_allowSeparateAddresses, mailRenderFormatIsHTML, mailMessageEstimate.
  virtual double MailNumber(std::string_view) { return 0; }
  virtual std::string MailTemplate() { return {}; }
  virtual bool HasLogoPicture() { return false; }
  // The navigator window exists, its pane is shown, the panel it shows.
  virtual bool NavigatorExists() { return false; }
  virtual bool NavigatorPaneShown() { return false; }
  virtual std::string NavigatorPanel() { return {}; }

  // ---- Folders (these defaults are the real ones) ----
  // The folder of the running program.
  virtual std::string ApplicationPath();
  // The custom and standard plug-ins folders; empty when they do not exist.
  virtual std::string CustomPlugInsPath();
  virtual std::string StandardPlugInsPath();
  // The "Automation Files" folder in the program's data folder, made when missing,
  // ending in '/'.
  virtual std::string AutomationFilesFolder();
};

// The installed source, or the default one.
CGlobalValueSource& GlobalValueSource();
// Installs a source (not owned; null puts the default back).
void SetGlobalValueSource(CGlobalValueSource* source);
