// The command chain: CObservable (objects that watch one another and pass short notices)
// and CBureaucrat (objects that take keys, commands and idle time and pass what they do
// not handle to their supervisor). gGopher, the current target, names the bureaucrat that
// gets keys and menu commands first; it changes only through BecomeTarget, ResignTarget,
// director activation and the hide, disable and dispose operations of views, each of which
// hands the target to the supervisor of the object that loses it, so it never dangles.
#pragma once

#include <cstdint>

#include "foundation/list.h"
#include "foundation/object.h"

class CBureaucrat;
class CTask;
struct CMachineEvent;

// Watching: observers hear the owner's notices; both lists are made on first use and own
// no objects. Disposing either side removes it from the other's list. Main thread only.
class CObservable : public CObject {
 public:
  CList* observers = nullptr;  // bureaucrats watching this object
  CList* observed = nullptr;   // objects this one watches

  // Appends observer to observable's observers unless already there, and observable to
  // observer's observed list. A null observer does nothing.
  static void AddObserver(CObservable* observable, CBureaucrat* observer);
  // Calls Notify(notice) on each observer in order ("After" is the one notice sent).
  void NotifyObservers(const char* notice);

 protected:
  // Unlinks the object from both sides and disposes its two lists.
  void DropObservers();
};

// The idle pass asks each Dawdle how soon, in ticks (milliseconds / 17), it next wants idle
// time: the pass starts the answer at kIdleWantsNothing and each Dawdle lowers it to the
// ticks left until its own periodic work is due (0: the next timer tick). Input and posted
// messages wake the pass in any case, so a Dawdle that only follows keys, the pointer or
// the books states nothing; one that polls what no message announces (another thread, a
// clock, a pointer that may leave without a word) states its time.
constexpr std::uint32_t kIdleWantsNothing = 300;
// Lowers wanted to ticks.
inline void WantIdleIn(std::uint32_t& wanted, std::uint32_t ticks) {
  if (ticks < wanted) wanted = ticks;
}
// Lowers wanted to the ticks left until period has passed since the tick since (0 once
// it has).
inline void WantIdleAfter(std::uint32_t& wanted, std::uint32_t now, std::uint32_t since, std::uint32_t period) {
  const std::uint32_t passed = now - since;
  WantIdleIn(wanted, passed >= period ? 0 : period - passed);
}

class CBureaucrat : public CObservable {
 public:
  CBureaucrat* supervisor = nullptr;  // not owned; null only at the root

  // Hands the target on when this object holds it, unlinks observers, deletes the object.
  void Dispose() override;

  virtual void Notify(const char* notice);
  virtual void SetSupervisor(CBureaucrat* newSupervisor);
  // An undoable task was done: passed to the supervisor (documents keep it).
  virtual void NotifyTask(CTask* task, std::int32_t a, std::int32_t b);
  virtual void DoKeyDown(std::int16_t character, const CMachineEvent& event);
  virtual void PassKeyToSupervisor(std::int16_t character, const CMachineEvent& event);
  // A key (its virtual key, the modifiers as held now) that the target handles itself before
  // the menu bar's keys take it: the key then reaches DoKeyDown as a typed character.
  virtual bool TakesKeyFirst(std::uint32_t /*virtualKey*/) { return false; }
  virtual void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0);
  // Idle time, on the main thread; lowers wantedTicks to when it next wants some (above).
  virtual void Dawdle(std::uint32_t& /*wantedTicks*/) {}
  virtual void UpdateMenus();
  // 0: not handled (views answer their messages).
  virtual std::intptr_t HandleMessage(const CMachineEvent&) { return 0; }
  virtual void BecomeTarget();
  virtual void ResignTarget();
  // True when other is this object or one of its supervisors.
  virtual bool IsInChain(const CBureaucrat* other) const;
};

// The current target (the program's gopher): null or a live bureaucrat.
extern CBureaucrat* gGopher;
// Puts target in the current target's place without asking that one to resign: for the
// one resigning, which hands the keys to its supervisor, and for a control taking them as
// its own editing begins. Anyone else asks through BecomeTarget.
void SetTarget(CBureaucrat* target);
