// MHelperScript: the event host. Windows, lists and the document report what happens to
// them (a window is filled, a field is left, transactions were posted, a user logged in) to
// scripts through this one interface. The program keeps one host, gHelperScript, installed
// by the script layer at start-up; while none is installed nothing is reported. Every
// operation's default answers as if no script handled the event.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CForm;
class CListPane;
class CSelection;

class MHelperScript {
 public:
  virtual ~MHelperScript() = default;

  virtual std::string GetScriptName() { return {}; }
  virtual bool IsNative() { return false; }
  virtual void UnloadScripts() {}
  // Verdicts: false refuses the event.
  virtual bool UserLoggedIn() { return true; }
  virtual void UserLoggingOut() {}
  virtual bool WantsWindowEvents(CForm& /*window*/) { return false; }
  virtual bool HasHandler(const char* /*handlerKey*/) { return false; }
  virtual void Before(CForm& /*window*/) {}
  virtual bool Validate(CForm& /*window*/) { return true; }
  virtual void CancelForm(CForm& /*window*/) {}
  virtual void After(CForm& /*window*/) {}
  virtual void Close(CForm& /*window*/) {}
  virtual void EnterField(CForm& /*window*/, std::int16_t /*item*/, const std::string& /*text*/) {}
  virtual bool ValidateField(CForm& /*window*/, std::int16_t /*item*/, const std::string& /*text*/) {
    return true;
  }
  virtual bool ValidateCell(CForm& /*window*/, CListPane& /*pane*/, std::int32_t /*row*/,
                            std::int32_t /*column*/, const std::string& /*text*/) {
    return true;
  }
  virtual void ExitedField(CForm& /*window*/, std::int16_t /*item*/, const std::string& /*text*/) {}
  virtual void ExitedCell(CForm& /*window*/, CListPane& /*pane*/, std::int32_t /*row*/,
                          std::int32_t /*column*/, const std::string& /*text*/) {}
  virtual void EnterCell(CForm& /*window*/, CListPane& /*pane*/, std::int32_t /*row*/,
                         std::int32_t /*column*/, const std::string& /*text*/) {}
  // An editable list of a built-in window builds its columns: the handlers may append
  // columns to it (AppendColumnToStdEditList). Never refuses.
  virtual bool TweakColumnList(CForm& /*window*/, CListPane& /*pane*/) { return true; }
  // Runs the handler of key ("<script>:<handler>") with the window's reference: a script
  // button of the window's toolbar was clicked.
  virtual void RunWindowHandler(CForm& /*window*/, const std::string& /*key*/) {}
  // A window asks before it closes (false keeps it open), idles, and had an item hit.
  virtual bool ConfirmClose(CForm& /*window*/) { return true; }
  virtual void Dawdle(CForm& /*window*/) {}
  virtual void ItemHit(CForm& /*window*/, std::int16_t /*item*/) {}
  // The custom window definition of a loaded script named name (the first host's that has
  // one); false with none.
  virtual bool WindowDefinition(const std::string& /*name*/, std::string& /*bytes*/) { return false; }
  // The definitions named name of every host's scripts that are not deactivated, in host
  // order: the overlays of a built-in window.
  virtual std::vector<std::string> OverlayDefinitions(const std::string& /*name*/) { return {}; }
  virtual void PostedTransactions(CSelection& /*selection*/) {}
  virtual bool AllowPostTransactions(CSelection& /*selection*/) { return true; }

  // Before events delivered to scripts; an implementation's Before counts them.
  std::int32_t beforeCount = 0;
};

// The program's event host, or null while none is installed. Not owned here.
extern MHelperScript* gHelperScript;
// Installs the host (the script run time, at start-up); null: none.
void SetHelperScript(MHelperScript* host);

// What script events ask of a window and its lists: the names that make handler keys and
// the states that decide whether and how an event is raised. The window framework installs
// the one object at start-up; until it does, windows answer with empty names (their events
// reach only the handlers of bare event names).
class MWindowEventQueries {
 public:
  virtual ~MWindowEventQueries() = default;
  // The name of the window's FORM resource ("F_TRANS"), or a custom window's own name.
  virtual std::string WindowName(CForm& /*window*/) { return {}; }
  // The text that narrows the window (a transaction type, the navigator's panel); often empty.
  virtual std::string WindowSubtype(CForm& /*window*/) { return {}; }
  // A FORM item's name by its number.
  virtual std::string ItemName(CForm& /*window*/, std::int16_t /*item*/) { return {}; }
  virtual std::int16_t ItemCount(CForm& /*window*/) { return 0; }
  // The FORM item kind (8 edit field, 11 list).
  virtual std::int16_t ItemKind(CForm& /*window*/, std::int16_t /*item*/) { return 0; }
  // The list pane of a list item, or null.
  virtual CListPane* ItemList(CForm& /*window*/, std::int16_t /*item*/) { return nullptr; }
  // The list's name; leaving: for the cell being validated or left.
  virtual std::string ListName(CForm& /*window*/, CListPane& /*pane*/, bool /*leaving*/) { return {}; }
  virtual std::string ColumnName(CListPane& /*pane*/, std::int32_t /*column*/) { return {}; }
  // An editable list, with its current cell.
  virtual bool IsEditableList(CListPane& /*pane*/) { return false; }
  virtual void CurrentCell(CListPane& /*pane*/, std::int32_t& row, std::int32_t& column) { row = column = 0; }
  // Before events reach scripts only for a window that has its window object and is
  // visible, or is the navigator.
  virtual bool ShowsBeforeEvents(CForm& /*window*/) { return true; }
  // The busy flag of the window object while its ConfirmClose handlers run.
  virtual void SetBusy(CForm& /*window*/, bool /*busy*/) {}
};
// The installed queries (never null); null restores the empty answers.
MWindowEventQueries& WindowEventQueries();
void SetWindowEventQueries(MWindowEventQueries* queries);

// The window or document event whose handlers are running ("Before", "ValidateField",
// "AllowPostTransactions", ...), or null. Set and cleared around single events; built-ins
// that must not run inside an event (Navigator, DuplicateTransaction) refuse while set.
extern const char* gEventInProgress;

// Names gEventInProgress for the life of one event and clears it again, also when the
// event ends by an exception.
class StEventInProgress {
 public:
  explicit StEventInProgress(const char* event) { gEventInProgress = event; }
  ~StEventInProgress() { gEventInProgress = nullptr; }
  StEventInProgress(const StEventInProgress&) = delete;
  StEventInProgress& operator=(const StEventInProgress&) = delete;
};
