// The automation object on the user's session bus: the running windowed program owns the
// name "Brantovale.Application" and serves the object "/Brantovale/Application" with the
// interface "Brantovale.Application", so that another program of the same user drives it
// (gdbus, busctl, any D-Bus library):
//   <Method>(av arguments) -> av        one method per name of the automation object (Open,
//                                        New, ImportText, Export, DoReport, ...), arguments
//                                        in call order
//   GetIDsOfNames(s name) -> i           the dispatch identifier of a method name
//   Invoke(i dispid, q flags, av arguments) -> av
//   property version (s)                 read as a property
// Each argument is a variant: int16 is VT_I2, int32 VT_I4, double VT_R8, string VT_BSTR,
// boolean VT_BOOL, a variant in a variant a VT_VARIANT reference, and a struct (qv) a
// VARIANT of the type number q holding v (VT_DATE and VT_R4 carry a double; the
// by-reference bit is allowed); other bus types are VARIANT types the object does not
// take. The result is an empty array (no result) or one variant: a string, an int32
// (VT_I4), an int16 (VT_I2), a boolean (VT_BOOL). Failures answer the bus errors
// "Brantovale.Application.Error.Exception" (message: the code, a blank, the description),
// ".BadParamCount" and ".MemberNotFound" (message: the code), ".UnknownName".
// With the environment variable Brantovale_SingleUse beginning "1" the name is given up
// after the first caller, who goes on being served. Calls run on the main thread when the
// program's loop calls Process; a call that arrives while one runs waits for the next.
#pragma once

#include <memory>
#include <string>

class MAutomationApplication;

constexpr const char* kAutomationBusName = "Brantovale.Application";
constexpr const char* kAutomationObjectPath = "/Brantovale/Application";
constexpr const char* kAutomationInterface = "Brantovale.Application";

class CAutomationBus {
 public:
  ~CAutomationBus();
  CAutomationBus(const CAutomationBus&) = delete;
  CAutomationBus& operator=(const CAutomationBus&) = delete;

  // Connects to the session bus (DBUS_SESSION_BUS_ADDRESS) and registers the object and
  // the name; null when there is no bus or the name is taken (logged).
  static std::unique_ptr<CAutomationBus> Register(MAutomationApplication& application);
  // Serves the calls that have arrived; never waits.
  void Process();

 private:
  explicit CAutomationBus(MAutomationApplication& application);
  struct Parts;
  std::unique_ptr<Parts> mParts;
};
