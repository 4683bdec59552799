// MHelperScript: the event host. Windows, lists and the document report what happens to
// them (a window is filled, a field is left, transactions were posted, a user logged in) to
// scripts through this one interface. The program keeps one host, gHelperScript, installed
// by the script layer at start-up; while none is installed nothing is reported. Every
// operation's default answers as if no script handled the event.
#pragma once

#include <cstdint>
#include <string>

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
  virtual void PostedTransactions(CSelection& /*selection*/) {}
  virtual bool AllowPostTransactions(CSelection& /*selection*/) { return true; }

  // Before events delivered to scripts; an implementation's Before counts them.
  std::int32_t beforeCount = 0;
};

// The program's event host, or null while none is installed. Not owned here.
extern MHelperScript* gHelperScript;
