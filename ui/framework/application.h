// CApplication: the root of every command chain and the owner of what lives as long as the
// windowed program: the directors (windows and documents) told about the background and
// foreground, the chore queue that any thread may post to, and the idle wait of the event
// loop. This is the part the window framework relies on; the program's own application
// object derives from it and adds its commands, menus and start-up.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/thread_annotations.h"
#include "platform/window/menus.h"

#include "foundation/list.h"
#include "ui/framework/bureaucrat.h"

// A deferred task the main loop runs between events. Posted from any thread (PostChore);
// performed and disposed on the main thread.
class CChore : public CObject {
 public:
  std::int32_t kind = 0;  // 1 = coach tip
  // Does the work.
  virtual void Perform() {}
  // Whether it may run now; by default at once.
  virtual bool IsReady() { return true; }
  // While a queued chore answers false, an opening menu keeps every command disabled.
  virtual bool AllowsMenuUpdate() { return true; }
};

class CApplication : public CBureaucrat {
 public:
  CApplication();
  ~CApplication() override;

  CList directors;  // the open directors, not owned
  // Ticks until the next idle pass as the last pass asked for them (WakeIdle makes it 0).
  std::uint32_t idleWait = 0;
  // 1234 while document windows refuse to close, 1235 while a forced disconnect closes
  // them without saving; 0 otherwise.
  std::int16_t closeMode = 0;
  // Set while RunModalForm lets pending chores run first.
  bool flushChoresBeforeModal = false;

  // How deep ProcessOneEvent calls nest: 1 in the main loop, 2 and more inside modal
  // windows.
  int eventDepth = 0;

  // Queues a chore (any thread) and wakes the event loop; the queue owns it until it runs.
  void PostChore(CChore* chore);
  // Runs the queued chores that are ready, in order (main thread). Answers how many ran.
  int RunChores();
  // Calls visit on each queued chore under the lock until it answers false; answers
  // whether every visit answered true.
  bool ForEachQueuedChore(bool (*visit)(CChore* chore));
  // Removes and disposes the queued chores of that kind.
  void CancelChores(std::int32_t kind);
  // The idle pass's dawdling: Dawdle of the current target and of each supervisor above
  // it, the application last (without a target the application becomes it). A Dawdle that
  // hands the target over (its window closed) ends the walk; the application still dawdles.
  // Answers the smallest time the Dawdles want (kIdleWantsNothing when none wants any).
  std::uint32_t DawdleAlongTargetChain();

  // The idle timer of the frame: instead of a pass every timer tick, each pass (Idle)
  // answers the ticks until it next wants to run and the timer sleeps that long (a tick at
  // least); every message but the timer's own and paint brings the next pass to the next
  // tick (WakeIdle), as does a director's activation: the tick the timer would have had,
  // had it not slept, so input a tick apart still finds a pass between. Main thread only.
  void StartIdleTimer();
  void StopIdleTimer();
  // The idle pass: by default the target chain's dawdling. Answers the ticks until the
  // next pass is wanted.
  virtual std::uint32_t Idle() { return DawdleAlongTargetChain(); }
  // The next idle pass comes at the next timer tick.
  void WakeIdle();
  // Whether the idle timer runs, and when (host milliseconds) its next pass is due.
  bool IdleTimerRunning() const { return mIdleTimerRunning; }
  std::uint32_t IdleDueMs() const { return mIdleDueMs; }

  // Takes one message from the window layer and dispatches it (the frame's accelerators
  // first, unless the target takes the key first); keys and timer ticks also let the desktop track the resting pointer. False
  // after the quit message, or when no message can ever come.
  virtual bool GetNextEvent();

  Hwnd frame = 0;                         // the program's frame window
  static constexpr std::uintptr_t kIdleTimer = 1;     // the frame's timer for the idle pass
  static constexpr std::uint32_t kIdleTimerMs = 33;   // its tick
  std::vector<Accelerator> accelerators;  // of the frame's menu bar

  // One step of the event loop: an event, then the ready chores. False when no event can
  // come any more.
  bool ProcessOneEvent();
  // A modal window came (disable) or the last one went (enable): the application's menus.
  virtual void DisableMenusForModal(bool) {}

  // The program went to the background or came back: every director hears it.
  virtual void Suspend();
  virtual void Resume();

 private:
  void RunIdlePass();
  void ArmIdleTimer(std::uint32_t ms);

  bool mIdleTimerRunning = false;
  bool mWokenDuringPass = false;
  std::uint32_t mIdleDueMs = 0;
  std::uint32_t mLastPassMs = 0;  // the ticks of the timer fall kIdleTimerMs apart from it
  CMutex mChoresLock;
  CList mChores GUARDED_BY(mChoresLock);
};

// The application object, null until made; and whether it is in the background.
extern CApplication* gApplication;
extern bool gInBackground;
