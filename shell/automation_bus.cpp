/*
 * Turns D-Bus calls into calls of InvokeAutomation, and their outcome into replies or named bus
 * errors. Register opens the bus, builds the method table, adds the object and then takes the
 * name; after that calls are dispatched when the program's loop runs Process. Method and Invoke
 * admit the caller, read the arguments into Variants and hand them to Answer, which sends the
 * reply itself. The reading helpers return a negative errno on failure, as sd-bus does, so errors
 * pass straight up.
 */
#include "shell/automation_bus.h"

#include <systemd/sd-bus.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/encodings.h"
#include "foundation/log.h"
#include "shell/automation_server.h"
#include "shell/automation_value.h"

namespace {

constexpr const char* kErrorException = "Brantovale.Application.Error.Exception";
constexpr const char* kErrorBadParamCount = "Brantovale.Application.Error.BadParamCount";
constexpr const char* kErrorMemberNotFound = "Brantovale.Application.Error.MemberNotFound";
constexpr const char* kErrorUnknownName = "Brantovale.Application.Error.UnknownName";
// Bounds on what a caller sends: arguments of one call, and variants inside variants.
constexpr std::size_t kMaxArguments = 64;
constexpr int kMaxDepth = 16;

// VARIANT types of the bus types the object does not take.
constexpr std::uint16_t VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20, VT_UI8 = 21, VT_UNKNOWN = 13,
                        VT_LPSTR = 30, VT_RECORD = 36, VT_ARRAY = 0x2000;

// Decides on the first character of the signature alone, so "as" and "ai" both become VT_ARRAY |
// VT_VARIANT. A struct other than (qv) starts with a parenthesis and ends in the default,
// VT_RECORD.
std::uint16_t UntakenType(char busType) {
  switch (busType) {
    case 'y': return VT_UI1;
    case 'q': return VT_UI2;
    case 'u': return VT_UI4;
    case 'x': return VT_I8;
    case 't': return VT_UI8;
    case 'h': return VT_UNKNOWN;
    case 'o':
    case 'g': return VT_LPSTR;
    case 'a': return std::uint16_t(VT_ARRAY | VT_VARIANT);
    default: return VT_RECORD;
  }
}

// Declared ahead because ReadTyped and ReadVariant call each other for nested values.
int ReadVariant(sd_bus_message* m, Variant& out, int depth);

// The integer of a basic integer bus type, or false.
int ReadInteger(sd_bus_message* m, char type, std::int64_t& value) {
  int r = 0;
  switch (type) {
    case 'n': { std::int16_t v = 0; r = sd_bus_message_read_basic(m, 'n', &v); value = v; break; }
    case 'i': { std::int32_t v = 0; r = sd_bus_message_read_basic(m, 'i', &v); value = v; break; }
    // sd-bus reads a boolean into an int, not a bool, and a VARIANT's true is -1 (all bits set),
    // so 1 on the bus becomes -1 here.
    case 'b': { int v = 0; r = sd_bus_message_read_basic(m, 'b', &v); value = v ? -1 : 0; break; }
    default: return -EINVAL;
  }
  return r;
}

// A value of signature sig (the whole of one variant's contents) as a VARIANT.
int ReadTyped(sd_bus_message* m, const std::string& sig, Variant& out, int depth) {
  if (sig == "n" || sig == "i" || sig == "b") {
    out.type = sig == "n" ? VT_I2 : sig == "i" ? VT_I4 : VT_BOOL;
    return ReadInteger(m, sig[0], out.integer);
  }
  if (sig == "d") {
    out.type = VT_R8;
    return sd_bus_message_read_basic(m, 'd', &out.real);
  }
  if (sig == "s") {
    // The text read belongs to the message, so it is converted into the Variant's own string and
    // not kept by pointer.
    const char* text = nullptr;
    const int r = sd_bus_message_read_basic(m, 's', &text);
    if (r < 0) return r;
    out.type = VT_BSTR;
    out.text = UTF8ToWide(text, std::strlen(text));
    return r;
  }
  if (sig == "v") {
    // Arguments start at depth 0 and each level adds one, so a plain variant met at depth 16 is
    // refused with -ELOOP before another level is allocated.
    if (depth >= kMaxDepth) return -ELOOP;
    out.type = std::uint16_t(VT_VARIANT | VT_BYREF);
    out.pointee = std::make_shared<Variant>();
    return ReadVariant(m, *out.pointee, depth + 1);
  }
  if (sig == "(qv)") {
    // The struct is read strictly in order: type number, variant, then the exit, which sd-bus
    // refuses while something inside is unread.
    int r = sd_bus_message_enter_container(m, 'r', "qv");
    if (r < 0) return r;
    std::uint16_t type = 0;
    if ((r = sd_bus_message_read_basic(m, 'q', &type)) < 0) return r;
    // The by-reference bit is taken off to get the type of the value itself; the full number is
    // still needed below to choose between a value and a reference.
    const std::uint16_t base = std::uint16_t(type & ~VT_BYREF);
    Variant payload;
    if ((r = ReadVariant(m, payload, depth + 1)) < 0) return r;
    if ((r = sd_bus_message_exit_container(m)) < 0) return r;
    // The payload takes the type the caller named; a payload of another kind of value
    // carries what it holds under that type.
    if (base == VT_VARIANT && (type & VT_BYREF)) {
      // For a reference to a VARIANT the payload keeps its own type and is only pointed to;
      // retyping it would lose what kind of value the caller put inside.
      out.type = type;
      out.pointee = std::make_shared<Variant>(std::move(payload));
      return 1;
    }
    Variant typed;
    typed.type = base;
    typed.integer = payload.integer;
    // A payload that is not a double also fills real from its integer, so an int32 7 sent as
    // VT_DATE reads as 7.0 and not as an unset number.
    typed.real = payload.type == VT_R8 ? payload.real : double(payload.integer);
    typed.text = payload.text;
    if (type & VT_BYREF) {
      // The outer Variant keeps the by-reference bit and the inner one has the bare type, so code
      // that follows pointee finds an ordinary value.
      out.type = type;
      out.pointee = std::make_shared<Variant>(std::move(typed));
    } else {
      out = std::move(typed);
    }
    return 1;
  }
  out.type = sig.empty() ? VT_RECORD : UntakenType(sig[0]);
  // The value must be consumed even though its contents are dropped: ReadVariant's exit from the
  // container fails on unread data. The type set above lets the argument still count and be judged
  // by the object.
  return sd_bus_message_skip(m, sig.c_str());
}

int ReadVariant(sd_bus_message* m, Variant& out, int depth) {
  char type = 0;
  const char* contents = nullptr;
  int r = sd_bus_message_peek_type(m, &type, &contents);
  // Peeking gives 0 at the end of the enclosing container; that becomes -ENXIO, since a result of
  // 0 would pass as success with nothing read.
  if (r <= 0) return r < 0 ? r : -ENXIO;
  if (type != 'v' || !contents) return -EINVAL;
  const std::string sig = contents;
  if ((r = sd_bus_message_enter_container(m, 'v', contents)) < 0) return r;
  if ((r = ReadTyped(m, sig, out, depth)) < 0) return r;
  return sd_bus_message_exit_container(m);
}

// The call's "av" arguments in call order.
int ReadArguments(sd_bus_message* m, std::vector<Variant>& arguments) {
  int r = sd_bus_message_enter_container(m, 'a', "v");
  if (r < 0) return r;
  // The end test gives 0 while elements remain, a positive number at the end and a negative one on
  // failure, hence the separate check after the loop.
  while ((r = sd_bus_message_at_end(m, 0)) == 0) {
    // Tested before reading, so 64 arguments pass and a 65th fails the whole call instead of being
    // dropped.
    if (arguments.size() >= kMaxArguments) return -E2BIG;
    Variant argument;
    if ((r = ReadVariant(m, argument, 0)) < 0) return r;
    arguments.push_back(std::move(argument));
  }
  if (r < 0) return r;
  return sd_bus_message_exit_container(m);
}

// Writes the reply's "av": an empty array for VT_EMPTY, otherwise one variant. A failed append
// skips the closing, and the caller then gives up the whole reply.
int AppendResult(sd_bus_message* reply, const Variant& result) {
  int r = sd_bus_message_open_container(reply, 'a', "v");
  if (r < 0) return r;
  const Variant* value = &result;
  // One level of reference is followed, so the caller receives the value and not a reference. The
  // mask in the switch covers a by-reference type whose pointee is null.
  if ((value->type & VT_BYREF) && value->pointee) value = value->pointee.get();
  switch (std::uint16_t(value->type & ~VT_BYREF)) {
    case VT_EMPTY:
      break;
    case VT_I2:
      r = sd_bus_message_append(reply, "v", "n", std::int16_t(value->integer));
      break;
    case VT_I4:
      r = sd_bus_message_append(reply, "v", "i", std::int32_t(value->integer));
      break;
    case VT_BOOL:
      // Brings VT_BOOL's -1 back to the 1 that a bus boolean needs.
      r = sd_bus_message_append(reply, "v", "b", int(value->integer != 0));
      break;
    case VT_R8:
      r = sd_bus_message_append(reply, "v", "d", value->real);
      break;
    case VT_R4:
    case VT_DATE:
      // A bare double would lose the difference between VT_R8 and these two types, so they go out
      // in the same (qv) form that ReadTyped accepts.
      r = sd_bus_message_append(reply, "v", "(qv)", std::uint16_t(value->type & ~VT_BYREF), "d", value->real);
      break;
    default: {
      // Text, with its bytes made valid UTF-8 (the bus carries nothing else) and cut at a
      // zero character.
      const std::string text = VariantTextToUTF8(*value);
      const std::string clean = EnsureUTF8String(text.c_str(), std::strlen(text.c_str()));
      r = sd_bus_message_append(reply, "v", "s", clean.c_str());
      break;
    }
  }
  if (r < 0) return r;
  return sd_bus_message_close_container(reply);
}

// Whether the caller runs as this program's user. The session bus admits only its user's
// programs; the object still answers nobody else should the bus be configured otherwise
// (a caller can open documents, read and change them through it).
bool CallerIsOurUser(sd_bus_message* m) {
  sd_bus_creds* creds = nullptr;
  uid_t uid = 0;
  // The uid counts only when both steps succeeded. Without this flag a failed query would leave
  // uid at 0, which equals geteuid() when the program runs as root.
  const bool known = sd_bus_query_sender_creds(m, SD_BUS_CREDS_EUID | SD_BUS_CREDS_AUGMENT, &creds) >= 0 &&
                     sd_bus_creds_get_euid(creds, &uid) >= 0;
  sd_bus_creds_unref(creds);
  return known && uid == geteuid();
}

// Makes text fit for a bus error message: cut at the first zero character, then turned into valid
// UTF-8.
std::string Printable(const std::string& text) {
  const std::string cut = text.substr(0, std::strlen(text.c_str()));
  return EnsureUTF8String(cut.data(), cut.size());
}

}  // namespace

struct CAutomationBus::Parts {
  // Held by reference and not owned, so the application object must outlive the bus.
  MAutomationApplication& application;
  sd_bus* bus = nullptr;
  sd_bus_slot* slot = nullptr;
  // sd-bus keeps using the table it was given and does not copy it, so this vector must not change
  // while the object is registered.
  std::vector<sd_bus_vtable> vtable;
  std::vector<std::string> names;  // the method names the table points into
  bool singleUse = false;
  std::string firstCaller;
  bool serving = false;
  bool broken = false;  // the bus failed: nothing more is served

  explicit Parts(MAutomationApplication& app) : application(app) {}
  // This body runs before the members are destroyed, so the object is unregistered while its table
  // and names still exist. Closing the bus flushes what is queued first.
  ~Parts() {
    if (slot) sd_bus_slot_unref(slot);
    if (bus) sd_bus_flush_close_unref(bus);
  }

  // False (the error set) when the caller may not use the object; notes the first caller.
  bool Admit(sd_bus_message* m, sd_bus_error* error) {
    // The handlers return a negative number after a refusal, and sd-bus then answers with the
    // error set here.
    if (!CallerIsOurUser(m)) {
      LogMessage("[ERROR] automation: a call from another user was refused");
      sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "only this program's user may call it");
      return false;
    }
    NoteCaller(m);
    return true;
  }

  void NoteCaller(sd_bus_message* m) {
    if (!singleUse || !firstCaller.empty()) return;
    const char* sender = sd_bus_message_get_sender(m);
    // The "-" keeps firstCaller non-empty when a message has no sender, so the name is released
    // once and not at each call. A GetIDsOfNames call also counts as the first, since it passes
    // through Admit.
    firstCaller = sender ? sender : "-";
    // One caller only: later ones start a program of their own.
    sd_bus_release_name(bus, kAutomationBusName);
  }

  int Answer(sd_bus_message* m, std::int32_t dispid, std::uint16_t flags, const std::vector<Variant>& arguments,
             sd_bus_error* error) {
    Variant result;
    ExceptionRecord exception;
    const InvokeStatus status = InvokeAutomation(application, dispid, flags, arguments, result, exception);
    switch (status) {
      case InvokeStatus::kOk: {
        sd_bus_message* reply = nullptr;
        int r = sd_bus_message_new_method_return(m, &reply);
        if (r >= 0) r = AppendResult(reply, result);
        if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
        // The reply starts as null, which unref accepts, so this one line serves both a failed
        // creation and a sent message. A negative r makes sd-bus answer the caller with an error.
        sd_bus_message_unref(reply);
        return r;
      }
      case InvokeStatus::kException:
        return sd_bus_error_setf(error, kErrorException, "%d %s", int(exception.code),
                                 Printable(exception.description).c_str());
      case InvokeStatus::kBadParamCount:
        return sd_bus_error_setf(error, kErrorBadParamCount, "%d", int(exception.code));
      case InvokeStatus::kMemberNotFound:
      // A status without a case of its own is answered as a missing member, so a caller gets an
      // error and not silence.
      default:
        return sd_bus_error_setf(error, kErrorMemberNotFound, "%d", int(exception.code));
    }
  }

  // One handler serves all the named methods: the member name in the message is looked up again to
  // find the dispatch identifier. The userdata is the Parts pointer given to
  // sd_bus_add_object_vtable.
  static int Method(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    auto* self = static_cast<Parts*>(userdata);
    if (!self->Admit(m, error)) return -EACCES;
    std::vector<Variant> arguments;
    if (ReadArguments(m, arguments) < 0)
      return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "arguments must be an array of variants");
    const char* member = sd_bus_message_get_member(m);
    return self->Answer(m, AutomationDispatchId(member ? member : ""), DISPATCH_METHOD, arguments, error);
  }

  static int Invoke(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    auto* self = static_cast<Parts*>(userdata);
    if (!self->Admit(m, error)) return -EACCES;
    std::int32_t dispid = 0;
    std::uint16_t flags = 0;
    // Messages are read front to back, so the identifier and flags must be taken before
    // ReadArguments can enter the array; if this fails, the array is not tried.
    int r = sd_bus_message_read(m, "iq", &dispid, &flags);
    std::vector<Variant> arguments;
    if (r < 0 || ReadArguments(m, arguments) < 0)
      return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "Invoke takes a dispatch identifier, flags and an array of variants");
    return self->Answer(m, dispid, flags, arguments, error);
  }

  static int GetIDsOfNames(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    if (!static_cast<Parts*>(userdata)->Admit(m, error)) return -EACCES;
    const char* name = nullptr;
    if (sd_bus_message_read(m, "s", &name) < 0 || !name)
      return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "a name is expected");
    const std::int32_t dispid = AutomationDispatchId(name);
    // An identifier of 0 stands for an unknown name, which is why Register counts from 1.
    if (dispid == 0) return sd_bus_error_setf(error, kErrorUnknownName, "%s", Printable(name).c_str());
    return sd_bus_reply_method_return(m, "i", dispid);
  }

  // Property getter: sd-bus has already prepared the reply, so this appends just the string and
  // does not send. The value comes from the same InvokeAutomation path, as a property read of
  // identifier 8.
  static int Version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                     sd_bus_error* error) {
    auto* self = static_cast<Parts*>(userdata);
    Variant result;
    ExceptionRecord exception;
    constexpr std::int32_t kVersion = 8;
    if (InvokeAutomation(self->application, kVersion, DISPATCH_PROPERTYGET, {}, result, exception) != InvokeStatus::kOk)
      return sd_bus_error_setf(error, kErrorException, "%d", int(exception.code));
    return sd_bus_message_append(reply, "s", VariantTextToUTF8(result).c_str());
  }
};

CAutomationBus::CAutomationBus(MAutomationApplication& application) : mParts(std::make_unique<Parts>(application)) {}
// Defined here because destroying the unique_ptr needs the complete Parts, which the header only
// declares.
CAutomationBus::~CAutomationBus() = default;

std::unique_ptr<CAutomationBus> CAutomationBus::Register(MAutomationApplication& application) {
  // The constructor is private, so make_unique cannot reach it. The early returns below destroy
  // this object, and Parts then releases whatever had been opened.
  std::unique_ptr<CAutomationBus> server(new CAutomationBus(application));
  Parts& parts = *server->mParts;
  int r = sd_bus_open_user(&parts.bus);
  if (r < 0) {
    LogMessage("automation: no session bus (%s); automation is off", std::strerror(-r));
    return nullptr;
  }
  // All names are collected before the table is built: a later push_back could move the strings
  // and leave the table's c_str() pointers dangling. Identifiers without a name are passed over.
  for (std::int32_t dispid = 1; dispid <= 23; ++dispid) {
    const std::string name = AutomationMethodName(dispid);
    if (!name.empty()) parts.names.push_back(name);
  }
  // The table's head as SD_BUS_VTABLE_START makes it, less the reference to the library's
  // format symbol: the library is loaded at its first call, and a data symbol cannot wait.
  sd_bus_vtable start{};
  start.type = _SD_BUS_VTABLE_START;
  start.x.start.element_size = sizeof(sd_bus_vtable);
  start.x.start.features = _SD_BUS_VTABLE_PARAM_NAMES;
  parts.vtable.push_back(start);
  for (const std::string& name : parts.names)
    parts.vtable.push_back(SD_BUS_METHOD(name.c_str(), "av", "av", &Parts::Method, SD_BUS_VTABLE_UNPRIVILEGED));
  parts.vtable.push_back(SD_BUS_METHOD("Invoke", "iqav", "av", &Parts::Invoke, SD_BUS_VTABLE_UNPRIVILEGED));
  parts.vtable.push_back(SD_BUS_METHOD("GetIDsOfNames", "s", "i", &Parts::GetIDsOfNames, SD_BUS_VTABLE_UNPRIVILEGED));
  parts.vtable.push_back(SD_BUS_PROPERTY("version", "s", &Parts::Version, 0, SD_BUS_VTABLE_PROPERTY_CONST));
  parts.vtable.push_back(SD_BUS_VTABLE_END);
  // The object is added before the name is requested, so a program that sees the name finds the
  // object behind it. Parts lives on the heap, so its address holds when the unique_ptr is
  // returned.
  r = sd_bus_add_object_vtable(parts.bus, &parts.slot, kAutomationObjectPath, kAutomationInterface,
                               parts.vtable.data(), &parts);
  // With no flags the request neither replaces an owner nor waits in a queue: a taken name is an
  // error, and the bus is given up.
  if (r >= 0) r = sd_bus_request_name(parts.bus, kAutomationBusName, 0);
  if (r < 0) {
    LogMessage("automation: the name %s could not be had on the session bus (%s); automation is off",
               kAutomationBusName, std::strerror(-r));
    return nullptr;
  }
  const char* singleUse = std::getenv("Brantovale_SingleUse");
  // Only the first character is tested, so "10" turns it on too; an unset or empty variable leaves
  // it off.
  parts.singleUse = singleUse && singleUse[0] == '1';
  LogMessage("automation: serving %s on the session bus", kAutomationBusName);
  return server;
}

void CAutomationBus::Process() {
  Parts& parts = *mParts;
  // A call whose method runs a modal loop brings the loop back here: it waits for its end.
  if (parts.serving || parts.broken) return;
  parts.serving = true;
  int r = 0;
  // Each round handles at most one piece of work, and a positive result means there may be more,
  // so the loop runs until the queue is empty (0) or the bus fails.
  while ((r = sd_bus_process(parts.bus, nullptr)) > 0) {
  }
  // Replies leave now: a Quit may end the program before the next round.
  if (r >= 0) r = sd_bus_flush(parts.bus);
  parts.serving = false;
  if (r < 0) {
    // Later rounds return at the top, so the failure is logged once and not at every turn of the
    // program's loop.
    parts.broken = true;
    LogMessage("[ERROR] automation: the session bus failed (%s); automation is off", std::strerror(-r));
  }
}
