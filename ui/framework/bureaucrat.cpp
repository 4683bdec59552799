/*
 * Links objects in two ways: observer lists that carry short notices sideways, and supervisor
 * pointers that carry keys, commands, tasks and menu updates upwards. The default handlers here
 * only forward, so a request climbs until an override keeps it, and is dropped where the
 * supervisor is null. Each watching pair is recorded on both sides, which lets either object
 * unlink itself when it is disposed.
 */
#include "ui/framework/bureaucrat.h"

#include "foundation/process_state.h"

CBureaucrat* gGopher = nullptr;

namespace {
const ProcessStateReset kReset([] { gGopher = nullptr; });

CList* NewList() {
  auto* list = new CList;
  list->Init();
  return list;
}
}  // namespace

void CObservable::AddObserver(CObservable* observable, CBureaucrat* observer) {
  if (!observable || !observer) return;
  if (!observable->observers) observable->observers = NewList();
  // List positions count from 1, so IndexOf answering 0 means the observer is not there yet.
  if (observable->observers->IndexOf(observer) == 0) observable->observers->Append(observer);
  if (!observer->observed) observer->observed = NewList();
  observer->observed->Append(observable);
}

void CObservable::NotifyObservers(const char* notice) {
  if (!observers) return;
  // By position, the count read each time: an observer may stop watching while it hears.
  for (std::int32_t i = 1; observers && i <= observers->Count(); ++i)
    static_cast<CBureaucrat*>(observers->ItemAt(i))->Notify(notice);
}

// Each loop edits only the other object's list, so the list being walked keeps its count; both
// pointers end null, which makes a second call harmless.
void CObservable::DropObservers() {
  if (observers) {
    for (std::int32_t i = 1; i <= observers->Count(); ++i) {
      auto* watcher = static_cast<CObservable*>(observers->ItemAt(i));
      if (watcher->observed) watcher->observed->Remove(this);
    }
    observers->Dispose();
    observers = nullptr;
  }
  if (observed) {
    for (std::int32_t i = 1; i <= observed->Count(); ++i) {
      auto* watched = static_cast<CObservable*>(observed->ItemAt(i));
      if (watched->observers) watched->observers->Remove(this);
    }
    observed->Dispose();
    observed = nullptr;
  }
}

void CBureaucrat::Dispose() {
  // Must come before the base Dispose, which deletes the object; at the root the target becomes
  // null.
  if (gGopher == this) gGopher = supervisor;
  DropObservers();
  CObject::Dispose();
}

void CBureaucrat::Notify(const char*) {}

void CBureaucrat::SetSupervisor(CBureaucrat* newSupervisor) { supervisor = newSupervisor; }

void CBureaucrat::NotifyTask(CTask* task, std::int32_t a, std::int32_t b) {
  if (supervisor) supervisor->NotifyTask(task, a, b);
}

void CBureaucrat::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  if (supervisor) supervisor->DoKeyDown(character, event);
}

void CBureaucrat::PassKeyToSupervisor(std::int16_t character, const CMachineEvent& event) {
  if (supervisor) supervisor->PassKeyToSupervisor(character, event);
}

void CBureaucrat::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (supervisor) supervisor->DoCommand(command, a, b);
}

void CBureaucrat::UpdateMenus() {
  if (supervisor) supervisor->UpdateMenus();
}

void CBureaucrat::BecomeTarget() {
  CBureaucrat* old = gGopher;
  if (old && old != this) {
    old->ResignTarget();
    // An override of ResignTarget refuses by leaving gGopher unchanged; the default puts the old
    // target's supervisor there, which differs from old, so the takeover goes on.
    if (gGopher == old) return;  // it refused
  }
  gGopher = this;
}

void CBureaucrat::ResignTarget() { gGopher = supervisor; }

void SetTarget(CBureaucrat* target) { gGopher = target; }

bool CBureaucrat::IsInChain(const CBureaucrat* other) const {
  // A null other gives false, as the walk stops before comparing null.
  for (const CBureaucrat* b = this; b; b = b->supervisor)
    if (b == other) return true;
  return false;
}
