// Report links: what a click on a link of a previewed page does. A "link" element carries
// a text: a known web address is opened; "[]" and a command, or a bare command, runs one of
// the application's four-character link commands; a bracketed selection specifier (a
// drill-down) picks records and may be followed by a command. A "linkset" element carries
// a set of records of one table, which opens the record, enquiry or list of that table.
// The application supplies the actions (ReportLinkActions, installed at start-up); links
// that come from a document may only navigate. Main thread.
#pragma once

#include <cstdint>
#include <string>

struct CHotRect;
class CSelection;

// True when text begins with one of the URL schemes the preview opens (letter case aside).
bool IsKnownLinkScheme(const std::string& text);

// A command link split: the four-character code, argument one and argument two ("~"). For
// "form", "revl", "samp", "shel" and "tuto" argument one is the whole rest.
struct LinkCommandParts {
  std::string code;
  std::string argumentOne, argumentTwo;
};
LinkCommandParts SplitLinkCommand(const std::string& command);

// What a link text asks for.
struct ReportLinkRoute {
  enum Kind { kNothing, kURL, kCommand, kDrillDown, kMalformed } kind = kNothing;
  LinkCommandParts command;    // kURL: code "oURL" and the address; kCommand; kDrillDown's command
  std::string selection;       // kDrillDown: the selection specifier text
  std::string remaining;       // kDrillDown: the text after it when it is no command
};
// coach (when given, even empty) replaces argument two; for a drill-down only an empty one.
ReportLinkRoute RouteReportLink(const std::string& link, const std::string* coach);
// Codes that work without an open document.
bool WorksWithoutDocument(const std::string& code);

class ReportLinkActions {
 public:
  virtual ~ReportLinkActions() = default;
  virtual bool DocumentOpen() = 0;
  // A modal level is up: links open nothing (the preview then tells the user).
  virtual bool ModalLevelActive() = 0;
  virtual void RunLinkCommand(const LinkCommandParts& command) = 0;
  virtual void RunAppCommand(std::int32_t command) = 0;
  // Opens the record window of the selection's (one) record; takes the selection.
  virtual void OpenRecord(CSelection* selection) = 0;
  // Shows the payments history of the selection's first name; takes the selection.
  virtual void ShowNameHistory(CSelection* selection);
  // Evaluates a selection specifier; the rest of the text goes to remaining. Null for none.
  virtual CSelection* Select(const std::string& specifier, std::string& remaining) = 0;
  // A selection of a table's records by record number ("1,5,9"); null for none.
  virtual CSelection* RecordSet(std::int16_t table, const std::string& records) = 0;
  virtual void Alert(const std::string& text) = 0;
};
// The actions links use; the application installs its own. Null: links do nothing.
void InstallReportLinkActions(ReportLinkActions* actions);
ReportLinkActions* InstalledReportLinkActions();

// Follows a link text (FollowReportLink) or a link rectangle (a link or a record set).
void FollowReportLink(const std::string& link, const std::string* coach);
void FollowHotRect(const CHotRect& hot, bool controlHeld);

// Whether the link being followed is on one of the program's own pages (a panel of the
// standard plug-ins the Navigator shows), whose link commands may do more than navigate;
// links of every other page (reports, documents) may only navigate.
bool FollowingOwnPageLink();
// Marks the links followed in its scope as the program's own (own true).
class StOwnPageLink {
 public:
  explicit StOwnPageLink(bool own);
  ~StOwnPageLink();
  StOwnPageLink(const StOwnPageLink&) = delete;
  StOwnPageLink& operator=(const StOwnPageLink&) = delete;

 private:
  bool mEarlier;
};
