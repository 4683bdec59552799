#include "accounting/shared_locks.h"

#include "accounting/reference_numbers.h"
#include "foundation/process_state.h"
#include "records/record.h"
#include "records/selection.h"
#include "storage/shared_lock_file.h"

namespace {

// The server requests of single-user mode and named mutexes.
constexpr std::int32_t kServerOpBeginSingleUser = 70;
constexpr std::int32_t kServerOpEndSingleUser = 71;
constexpr std::int32_t kServerOpAcquireNamedMutex = 95;
constexpr std::int32_t kServerOpReleaseNamedMutex = 96;

// Nesting of single-user operations on a server document.
int gSingleUserLevel = 0;
const ProcessStateReset kResetSingleUserLevel([] { gSingleUserLevel = 0; });

std::string MutexKey(const std::string& name) { return "mutex/" + name; }

}  // namespace

bool AcquireNamedMutex(const std::string& name) {
  MReferenceServices& services = ReferenceServices();
  if (services.IsServerClient()) return services.ServerRequest(kServerOpAcquireNamedMutex, {{"name", name}}, nullptr);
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

bool BeginSingleUserOperation(bool refuseOthers, bool reloadGlobals) {
  MReferenceServices& services = ReferenceServices();
  if (!services.IsServerClient()) return true;
  if (gSingleUserLevel > 0) {
    ++gSingleUserLevel;
    return true;
  }
  const ServerParams params = {{"refuse", refuseOthers ? "1" : "0"}, {"reload", reloadGlobals ? "1" : "0"}};
  if (!services.ServerRequest(kServerOpBeginSingleUser, params, nullptr)) return false;
  gSingleUserLevel = 1;
  return true;
}

void EndSingleUserOperation() {
  if (gSingleUserLevel == 0) return;
  if (--gSingleUserLevel == 0) ReferenceServices().ServerRequest(kServerOpEndSingleUser, {}, nullptr);
}

StSharedRecordLock::StSharedRecordLock(CRecord& record) {
  CSharedLockFile* locks = ReferenceServices().IsServerClient() ? nullptr : DocumentLockFile();
  if (locks) {
    const std::string key = RecordLockKey(record.TableNumber(), record.Selection()->CurrentSequenceNumber());
    if (!locks->Holds(key)) {
      if (!locks->TryLock(key)) return;
      mKey = key;
    }
  }
  mHeld = record.LoadWithLock();
}

StSharedRecordLock::~StSharedRecordLock() {
  if (mKey.empty()) return;
  if (CSharedLockFile* locks = DocumentLockFile()) locks->Unlock(mKey);
}
