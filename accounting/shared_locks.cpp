/*
 * Grants locks by one of two routes, chosen at each call by whether the session is a server
 * client: a request to the server, or a key in the document's lock file. Single-user mode asks the
 * server alone and counts its nesting in a process-wide level, which the exclusive-access test
 * also reads. Each begin that answered true needs its own end, since the server is told only when
 * the level returns to 0.
 */
#include "accounting/shared_locks.h"

#include <cstdlib>

#include "accounting/reference_numbers.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/server_op_codes.h"
#include "platform/ui_port.h"
#include "records/record.h"
#include "records/selection.h"
#include "storage/shared_lock_file.h"

namespace {

// The server requests of single-user mode and named mutexes.

// Nesting of single-user operations on a server document.
int gSingleUserLevel = 0;
const ProcessStateReset kResetSingleUserLevel([] { gSingleUserLevel = 0; });

std::string MutexKey(const std::string& name) { return "mutex/" + name; }

}  // namespace

bool AcquireNamedMutex(const std::string& name) {
  MReferenceServices& services = ReferenceServices();
  if (services.IsServerClient()) {
    // The low byte of "ok" is the answer; a reply without it leaves the mutex not taken.
    ServerParams reply;
    if (!services.ServerRequest(kServerOpAcquireNamedMutex, {{"name", name}}, &reply)) return false;
    const auto ok = reply.find("ok");
    // A value of 256 has a zero low byte and so counts as not taken, while 1 counts as taken.
    return ok != reply.end() && (std::atoi(ok->second.c_str()) & 0xFF) != 0;
  }
  CSharedLockFile* locks = DocumentLockFile();
  return !locks || locks->TryLock(MutexKey(name));
}

void ReleaseNamedMutex(const std::string& name) {
  MReferenceServices& services = ReferenceServices();
  if (services.IsServerClient()) {
    services.ServerRequest(kServerOpReleaseNamedMutex, {{"name", name}}, nullptr);
    return;
  }
  if (CSharedLockFile* locks = DocumentLockFile()) locks->Unlock(MutexKey(name));
}

bool BeginSingleUserOperation(bool alertOnRefusal, bool showNotice) {
  MReferenceServices& services = ReferenceServices();
  // Granted without counting, so the matching end finds level 0 and sends nothing.
  if (!services.IsServerClient()) return true;
  if (++gSingleUserLevel > 1) return true;
  ServerParams reply;
  // A request that did not come back grants nothing, and the count goes back so that the
  // next begin asks the server again.
  const bool sent = services.ServerRequest(kServerOpBeginSingleUser, {}, &reply);
  const auto ok = reply.find("ok");
  if (sent && ok != reply.end() && std::atoi(ok->second.c_str()) != 0) {
    if (showNotice) {
      LogMessage("You have begun a single-user-only operation. Client connections will be rejected until you "
                 "finish.");
    }
    return true;
  }
  --gSingleUserLevel;
  // A request that failed gives false without an alert, even when the caller asked for one.
  if (sent && alertOnRefusal) {
    DoAlert("Single user mode required", "Sorry, you can only perform this operation in single user mode.", 0,
            nullptr, nullptr, nullptr, nullptr, 0);
  }
  return false;
}

void EndSingleUserOperation() {
  if (gSingleUserLevel == 0) return;
  // After two begins the level is 2: the first end lowers it to 1 and stops here, the second
  // reaches 0 and sends the request.
  if (--gSingleUserLevel > 0) return;
  ServerParams reply;
  ReferenceServices().ServerRequest(kServerOpEndSingleUser, {}, &reply);
  const auto wasExclusive = reply.find("was_exclusive");
  if (wasExclusive != reply.end() && std::atoi(wasExclusive->second.c_str()) != 0 &&
      !ReferenceServices().IsServerClient()) {
    LogMessage("Single-user operation finished. Now accepting client connections again.");
  }
}

bool HasExclusiveAccess() { return !ReferenceServices().IsServerClient() || gSingleUserLevel > 0; }

std::int32_t SingleUserNesting() { return gSingleUserLevel; }

StSharedRecordLock::StSharedRecordLock(CRecord& record) {
  CSharedLockFile* locks = ReferenceServices().IsServerClient() ? nullptr : DocumentLockFile();
  if (locks) {
    const std::string key = RecordLockKey(record.TableNumber(), record.Selection()->CurrentSequenceNumber());
    // A key held already is not taken again and mKey stays empty, so this guard leaves the release
    // to the earlier holder.
    if (!locks->Holds(key)) {
      if (!locks->TryLock(key)) return;
      mKey = key;
    }
  }
  // If this load fails, a key taken above stays in mKey and is still released by the destructor.
  mHeld = record.LoadWithLock();
}

StSharedRecordLock::~StSharedRecordLock() {
  if (mKey.empty()) return;
  if (CSharedLockFile* locks = DocumentLockFile()) locks->Unlock(mKey);
}
