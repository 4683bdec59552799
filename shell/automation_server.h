// The automation object: another program drives the running windowed program through it,
// calling its methods by name or dispatch identifier with VARIANT arguments: open, make and
// close documents, import, export, run reports, evaluate expressions, compute a period
// offset, and read and change the fields and list cells of open windows. Each call
// completes before it returns; a failure answers a code and a description (the exception
// record), a wrong argument count its own status. The session bus carries the calls
// (automation_bus.h). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/automation_value.h"

// The status of a call.
enum class InvokeStatus {
  kOk,
  kException,       // the exception record holds the code and description
  kBadParamCount,   // code 14 set
  kMemberNotFound,  // an unknown dispatch identifier, or a window method with a wrong count
};

// Call kinds: a method call or a property read.
constexpr std::uint16_t DISPATCH_METHOD = 1;
constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;

// The exception record of a failed call.
struct ExceptionRecord {
  std::int32_t code = 0;
  std::string description;
  std::string source = "Brantovale Zint.exe";
  std::string helpFile = "Brantovale Help.chm";
  std::int32_t helpContext = 1;
};

// Codes the methods set beside those of the automation error list.
constexpr std::int32_t kAutomationBusy = 10009;
constexpr std::int32_t kAutomationNoDocument = 10506;
constexpr std::int32_t kAutomationBadCount = 14;

// What the automation object needs of the windowed application.
class MAutomationApplication {
 public:
  virtual ~MAutomationApplication() = default;
  // An alert shows or a modal window runs.
  virtual bool IsBusy() = 0;
  // A modal window runs.
  virtual bool ModalRunning() = 0;
  // The application's open of a local document, and of a product link.
  virtual void OpenDocument(const std::string& path) = 0;
  virtual void OpenURL(const std::string& url) = 0;
  // The application's close of the open document (saved).
  virtual void CloseDocument() = 0;
  // The application's Quit command.
  virtual void Quit() = 0;
  // A report link followed as the preview's links are.
  virtual void FollowReportLink(const std::string& link) = 0;
  // The program's beep (an unknown dispatch identifier).
  virtual void Beep() = 0;
};

// The name list's dispatch identifier of a name (letter case ignored); 0 when none.
std::int32_t AutomationDispatchId(const std::string& name);
// The name of a dispatch identifier ("" when none).
std::string AutomationMethodName(std::int32_t dispid);

// Calls a method with its arguments as the caller gave them (first argument first); they
// are converted into automation order (the last first). result is set on success (left
// empty, VT_EMPTY, by a method without one); the exception record on failure.
InvokeStatus InvokeAutomation(MAutomationApplication& application, std::int32_t dispid, std::uint16_t flags,
                              const std::vector<Variant>& callOrder, Variant& result, ExceptionRecord& exception);

// Whether a document is open (local or on a server), and ready (open and started up).
bool AutomationDocumentOpen();
bool AutomationDocumentReady();
