/*
 * Runs the whole program inside the test process on a thread of its own, with a virtual clock and
 * a headless host, and plays a user on it. Control passes back and forth through CJourney::Run: an
 * input method queues mouse and key events, sets mScriptEnd and calls Step, which gives the
 * program its turn until it waits idle past settleUntil. The reading methods then look at the
 * windows and the texts they drew while the program's thread stands still. Start or one of its kin
 * comes before any input, and Exit comes before the books are checked. Those checks run the built
 * program as a separate shell process on the same home folder.
 */
#include "journeys/journey.h"

#include <cups/cups.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/composition_root.h"
#include "app/main_frame.h"
#include "app/windowed_run.h"
#include "dialogs/spool_wait_window.h"
#include "documents/document_open.h"
#include "documents/sample_document.h"
#include "import/import_map.h"
#include "platform/drawing/graphics.h"
#include "platform/settings_store.h"
#include "platform/testing/run_tool.h"
#include "platform/window/drag_drop.h"
#include "platform/window/headless_host.h"
#include "platform/window/key_symbols.h"
#include "platform/window/menus.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_system.h"
#include "records/schema_tables.h"
#include "sample/sample_resource.h"
#include "script/compiler/script_clock.h"
#include "script/compiler/script_progress.h"
#include "shell/launch_options.h"
#include "standard_plugins/standard_plugins_resource.h"

namespace {

// Thrown on the program's thread by a journey that ends before the program does: the
// program's loops are left and its document closed unsaved.
struct Abandoned {};

// How long, in real time, a step may take before the journey gives up on the program.
constexpr std::chrono::seconds kStepTimeLimit{300};
// Between two clicks that are not one double-click: longer than the double-click time.
constexpr std::uint32_t kClickSpacingMs = 500;
// The delay given to nearly all scripted events, counted from the event before. The input methods
// add up these gaps to foretell when their script ends, so an event added to a script needs its
// gap added to the sum as well.
constexpr std::uint32_t kInputGapMs = 30;

// Compares two clock readings by their wrapped difference, so that the order holds when the 32-bit
// counter overflows: for a = 0xFFFFFFF0 and b = 0x10 the difference is -32 and a is before b. Both
// readings must lie within 2^31 ms of each other.
bool Before(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }

Point Middle(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The built program beside the journeys' test programs.
std::string ProgramPath() {
  // With the error code a failed read gives an empty path instead of an exception; the search
  // below then finds nothing.
  std::error_code ignored;
  const std::filesystem::path test = std::filesystem::read_symlink("/proc/self/exe", ignored);
  // Climbs from the test's own folder towards the root and takes the first folder that holds
  // app/brantovale. The root has no relative part, which ends the loop.
  for (std::filesystem::path at = test.parent_path(); at.has_relative_path(); at = at.parent_path())
    if (std::filesystem::exists(at / "app" / "brantovale")) return (at / "app" / "brantovale").string();
  // No program was found: the path where it would be expected is still returned, so that the
  // attempt to run it fails under a readable name. A test at /b/journeys/test gives
  // /b/app/brantovale.
  return (test.parent_path().parent_path() / "app" / "brantovale").string();
}

// The environment variables a journey gives values of its own, restored after it.
constexpr const char* kHomeVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"};

std::string FolderOf(const std::string& home, const char* variable) {
  // Made a string so that == compares the characters and not the pointers.
  const std::string name = variable;
  if (name == "HOME") return home;
  if (name == "XDG_DATA_HOME") return home + "/.local/share";
  if (name == "XDG_CONFIG_HOME") return home + "/.config";
  if (name == "XDG_CACHE_HOME") return home + "/.cache";
  // Every other name lands here, so a variable added to kHomeVariables needs a branch of its own
  // above or it shares the state folder.
  return home + "/.local/state";
}

// A key of the keyboard by its name: the virtual key and the character it types.
struct KeyName {
  const char* name;
  int virtualKey;
  // Zero for a key that types nothing, such as an arrow.
  std::uint32_t character;
};
// The names are matched exactly, capitals included. Function keys are not listed: Keys works them
// out from their number.
constexpr KeyName kKeyNames[] = {
    {"Return", VK_RETURN, '\r'}, {"Escape", VK_ESCAPE, 27}, {"Tab", VK_TAB, '\t'},   {"BackSpace", VK_BACK, 8},
    {"space", VK_SPACE, ' '},    {"Delete", VK_DELETE, 0},  {"Up", VK_UP, 0},        {"Down", VK_DOWN, 0},
    {"Left", VK_LEFT, 0},        {"Right", VK_RIGHT, 0},    {"Home", VK_HOME, 0},    {"End", VK_END, 0},
    {"PageUp", VK_PRIOR, 0},     {"PageDown", VK_NEXT, 0},  {"Insert", VK_INSERT, 0}};

// Separators next to each other make no empty words: "Tab  Tab" gives two words, and "ctrl++"
// split at '+' gives just "ctrl", which Keys has to make good.
std::vector<std::string> Words(std::string_view text, char separator) {
  std::vector<std::string> out;
  std::string word;
  for (char c : text) {
    if (c == separator) {
      // The exchange leaves the word empty for the next one; a plain move would leave its content
      // unspecified.
      if (!word.empty()) out.push_back(std::exchange(word, {}));
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

// Texts in reading order: lines top to bottom (texts whose heights overlap by half share
// a line), each line left to right.
void SortForReading(std::vector<DrawnText>& texts) {
  // First by height on the screen alone; the loop below then cuts this order into lines and sorts
  // each line by its left edges.
  std::stable_sort(texts.begin(), texts.end(), [](const DrawnText& a, const DrawnText& b) { return a.rect.top < b.rect.top; });
  std::vector<DrawnText> out;
  std::size_t start = 0;
  while (start < texts.size()) {
    std::size_t end = start + 1;
    // The line is measured from its first text, not from the latest one added, so a slanting row
    // of texts cannot drift into one long line. With a first text at top 100 and 16 high, texts
    // with a top below 108 join it. The minimum of 1 keeps texts of equal top together even when
    // the first has no height.
    const Rect first = texts[start].rect;
    while (end < texts.size() && texts[end].rect.top < first.top + std::max(1, first.Height() / 2)) ++end;
    std::stable_sort(texts.begin() + start, texts.begin() + end,
                     [](const DrawnText& a, const DrawnText& b) { return a.rect.left < b.rect.left; });
    start = end;
  }
}

// The one thread every run of the program in this process runs on, one run at a time. It
// never ends: what the program's libraries keep per thread (the text layout's font map
// among them) outlives a run, and is still that of the thread when the next run meets it.
class CProgramThread {
 public:
  static CProgramThread& Get() {
    // The detached thread waits on this object's mutex until the process ends, so destroying it at
    // exit would take the mutex away under the thread.
    static CProgramThread* const sThread = new CProgramThread;  // never destroyed
    return *sThread;
  }
  // Runs the job on the thread once the run before it has returned.
  void Run(std::function<void()> job) {
    // Returns as soon as the job is handed over, not when it is done. An empty mJob means that the
    // thread is idle; waiting for that keeps a second job from replacing one still running.
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [&] { return !mJob; });
    mJob = std::move(job);
    mChanged.notify_all();
  }
  // Waits until the job given last has returned.
  void WaitIdle() {
    // Returns at once when no job was given.
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [&] { return !mJob; });
  }

 private:
  CProgramThread() { std::thread([this] { Loop(); }).detach(); }
  [[noreturn]] void Loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [&] { return static_cast<bool>(mJob); });
        // Copied, not moved: mJob has to stay filled while the job runs, as that is how Run and
        // WaitIdle know that the thread is busy.
        job = mJob;
      }
      // Called without the lock, so that other threads can meanwhile wait for the job's end. An
      // exception leaving the job would end the process, which is why Run::Main catches everything
      // itself.
      job();
      std::lock_guard<std::mutex> lock(mMutex);
      mJob = nullptr;
      mChanged.notify_all();
    }
  }
  std::mutex mMutex;
  std::condition_variable mChanged;
  // Guarded by mMutex; filled from the moment a job is given until it has returned.
  std::function<void()> mJob;
};

}  // namespace

// The program's run and the turns it takes with the journey.
struct CJourney::Run {
  // Guards the handing over of the turn. One side runs while the other waits on turnChanged, so
  // the fields without a lock of their own are touched by the side that has the turn.
  std::mutex mutex;
  std::condition_variable turnChanged;
  // True from the start, as the program runs first: Launch waits for it to turn false.
  bool programTurn = true;
  // Set last of all by Main, on success and failure alike; from then on there is no layer to look
  // at.
  bool ended = false;
  // Set by TearDown to make the program leave its loops at its next wait.
  bool abandon = false;
  // Whether Leave has thrown already; it throws once in a run.
  bool abandoned = false;
  // Stays -1 unless RunWindowedProgram returned, so a run that broke off cannot pass for an exit
  // with status 0.
  int status = -1;
  std::string failure;
  // Null until the program has opened its window layer and again once the program is over.
  // Windows() and Host() go through it, so they need a running program.
  CWindowLayer* layer = nullptr;
  // The time on the virtual clock before which an idle wait of the program does not yet give the
  // journey its turn: timers and repaints that follow an input get to run first.
  std::uint32_t settleUntil = 0;
  int turns = 0;  // the turns the journey has taken
  bool closeAtOnce = false;  // the frame's close box is to be pressed as soon as it shows
  // What the display hands the program at its next wait (a drop from another program).
  std::function<void()> delivery;

  // The clock of a busy script in the program. A script that keeps the program from
  // waiting would stop the virtual clock, so that its progress window never opened; here
  // the virtual clock runs on with real time while it is busy, as the program's own clock
  // does, at most kMaxBusyStepMs a reading. Once the script shows its progress window, the
  // one place where a busy program lets the user act (the window lets input through at
  // every redraw), the journey takes its turn there as at a wait.
  class BusyScriptClock final : public MScriptClock {
   public:
    static constexpr std::uint32_t kMaxBusyStepMs = 50;
    explicit BusyScriptClock(Run& run) : mRun(run) {}
    std::uint32_t Ticks() override;

   private:
    Run& mRun;
    // The real time up to which the virtual clock has been moved on.
    std::chrono::steady_clock::time_point mRealMark;
    std::uint32_t mVirtualMark = 0;  // the virtual clock as this left it (moved since: a wait)
    bool mMarked = false;
  };

  // On the program's thread: its loop looks for input. The frame's close box, when it is to
  // be pressed at once, the first time the frame shows.
  void Looking() {
    if (!closeAtOnce) return;
    const Hwnd frame = layer->Windows().FindWindow("", kFrameTitle);
    if (!frame || !layer->Windows().IsWindowVisible(frame)) return;
    // Cleared before the press so that the box is pressed once. StartAndCloseAtOnce also reads it
    // afterwards: still set, it means that the frame never showed.
    closeAtOnce = false;
    layer->Headless()->CloseBox(frame);
  }

  // On the program's thread: its loop is about to wait with nothing scripted.
  void Waiting() {
    if (abandon) return Leave();
    if (delivery) {
      // A window the delivery opens waits here again, inside it.
      const std::function<void()> deliver = std::move(delivery);
      // Cleared before the call: a window opened by the delivery waits in this same method and
      // would otherwise deliver the drop a second time. The move alone does not promise an empty
      // function.
      delivery = nullptr;
      deliver();
    }
    // Not settled yet: the program goes on waiting, and the journey gets its turn at a later wait.
    if (Before(layer->Headless()->Milliseconds(), settleUntil)) return;
    TakeTurn();
  }
  // On the program's thread, a report's Spooling window having shown a page, for a journey
  // that watches it: a page takes its moment of the program's clock (so that the window
  // repaints and input scripted meanwhile comes due), and with nothing scripted the
  // journey takes its turn, looking at the window or pressing its Cancel.
  static constexpr std::uint32_t kSpoolPageMs = 250;
  // Off in every new run, so a journey that starts the program again has to ask for it again.
  bool watchSpooling = false;
  void SpoolPagePumped() {
    if (!watchSpooling || !layer) return;
    if (abandon) return Leave();
    layer->Headless()->AdvanceClock(kSpoolPageMs);
    // Input still scripted comes first; the journey looks once all of it has been taken. The
    // settling time is not waited for here, since the report goes on printing.
    if (layer->Headless()->ScriptDone()) TakeTurn();
  }
  void TakeTurn() {
    std::unique_lock<std::mutex> lock(mutex);
    // Counted so that the busy clock can tell whether a call of Waiting led to a turn.
    ++turns;
    programTurn = false;
    turnChanged.notify_all();
    // The program's thread stands still here until Turn, or TearDown, gives the turn back. That is
    // what lets the journey read windows and queue input without a lock.
    turnChanged.wait(lock, [&] { return programTurn; });
    lock.unlock();
    // Looked at again after waking, because TearDown sets abandon while the program sleeps just
    // above. The lock is let go first, as Leave may throw through the program's loops.
    if (abandon) Leave();
  }
  // Leaves every loop of the program: the first wait throws; a loop that waits after that
  // (an alert about the failure, a question of a destructor) is answered with Escape.
  void Leave() {
    // Nothing is thrown while another exception is on its way: a second one escaping from a
    // destructor during unwinding would end the whole process.
    if (!abandoned && std::uncaught_exceptions() == 0) {
      abandoned = true;
      throw Abandoned{};
    }
    layer->Headless()->Key(VK_ESCAPE, 27, 100);
  }

  void Main(std::vector<std::string> arguments) {
    try {
      InstallProgramServices();
      RegisterSampleDocumentResource();
      RegisterStandardPluginsResource();
      // The program's own name, which the parser expects as the first argument.
      arguments.insert(arguments.begin(), "brantovale");
      std::vector<char*> argv;
      // The pointers lead into the strings of arguments, so that vector must not change from here
      // until the parsing is done.
      for (std::string& a : arguments) argv.push_back(a.data());
      // The closing null that argv ends with by convention; the count passed below leaves it out.
      argv.push_back(nullptr);
      LaunchOptions options;
      std::string error;
      if (!ParseCommandLine(static_cast<int>(arguments.size()), argv.data(), options, error)) {
        // The layer stays null and the run simply ends; Start then reports this text.
        failure = "the command line: " + error;
      } else {
        ApplyLaunchOptions(options);
        WindowLayerHandle handle = OpenWindowLayer(false);
        // Has the windows remember the texts they draw. All finding and reading of text in a
        // journey rests on this.
        handle->Windows().KeepDrawnTexts(true);
        layer = handle.get();
        // Set before the program runs, so that already its first idle wait reaches Waiting.
        layer->Headless()->SetWaitHook([this] { Waiting(); });
        if (closeAtOnce) layer->Headless()->SetLookHook([this] { Looking(); });
        BusyScriptClock busyClock(*this);
        SetScriptClockSource(&busyClock);
        SetSpoolWaitPumpHook([this] { SpoolPagePumped(); });
        // Caught in here, while the layer still exists, so that the document can be closed and the
        // hooks taken back before the layer goes.
        try {
          status = RunWindowedProgram(*layer, options);
        } catch (const Abandoned&) {
          failure = "abandoned";
          if (LocalDocumentIsOpen()) CloseDocument(false);
        }
        // The hooks and the clock refer to this run and to busyClock on this stack, and the next
        // run shares the process: they are taken back before either goes.
        SetSpoolWaitPumpHook(nullptr);
        SetScriptClockSource(nullptr);
        layer->Headless()->SetWaitHook(nullptr);
        layer->Headless()->SetLookHook(nullptr);
        layer = nullptr;
      }
    } catch (const std::exception& e) {
      failure = std::string("the program failed: ") + e.what();
    } catch (...) {
      failure = "the program failed";
    }
    std::lock_guard<std::mutex> lock(mutex);
    ended = true;
    // Turn and Launch wait for the turn to leave the program, TearDown waits for the end; setting
    // both under one lock wakes whichever is waiting.
    programTurn = false;
    turnChanged.notify_all();
  }

  // On the journey's thread: the program runs until it waits idle (or ends).
  void Turn() {
    std::unique_lock<std::mutex> lock(mutex);
    // Without this a journey would wait for a program that can no longer give the turn back.
    if (ended) return;
    programTurn = true;
    turnChanged.notify_all();
    if (!turnChanged.wait_for(lock, TestWait(kStepTimeLimit), [&] { return !programTurn; })) {
      std::fprintf(stderr, "journey: the program did not come back to wait for input within %lld s\n",
                   static_cast<long long>(TestWait(kStepTimeLimit).count()));
      std::abort();  // its thread runs on: nothing can be read or ended safely
    }
  }
};

std::uint32_t CJourney::Run::BusyScriptClock::Ticks() {
  CHeadlessHost* host = mRun.layer ? mRun.layer->Headless() : nullptr;
  // With no window layer there is no virtual clock to run on, so the real one answers.
  if (!host) return TheRealScriptClock().Ticks();
  const auto now = std::chrono::steady_clock::now();
  // The first reading, or the virtual clock has moved since the last one, which means the program
  // waited in between. The real time that went by then was not busy time, so it is not added.
  if (!mMarked || host->Milliseconds() != mVirtualMark) {
    mRealMark = now;  // a busy stretch begins
  } else {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - mRealMark).count();
    if (ms >= kMaxBusyStepMs) {
      // A long pause counts for one step: after 400 ms of real time the clock moves 50 ms and the
      // other 350 are dropped, so a slow machine does not make timeouts fall due in one jump.
      host->AdvanceClock(kMaxBusyStepMs);
      mRealMark = now;
    } else if (ms > 0) {
      host->AdvanceClock(static_cast<std::uint32_t>(ms));
      mRealMark += std::chrono::milliseconds(ms);  // the fraction left counts at the next reading
    }
  }
  // Compared after the call below to see whether the journey took a turn there.
  const int turns = mRun.turns;
  if (ScriptProgress() && host->ScriptDone()) mRun.Waiting();
  if (turns != mRun.turns) mRealMark = std::chrono::steady_clock::now();  // the journey's time is not the program's
  // Taken last, after the journey's possible turn, so that clock movement during that turn does
  // not look like a wait at the next reading.
  mVirtualMark = host->Milliseconds();
  mMarked = true;
  // The marks are kept in milliseconds and just the answer is divided, so no rounding builds up:
  // 1000 ms give 58 ticks.
  return mVirtualMark / 17;
}

CJourney::CJourney() = default;
CJourney::~CJourney() = default;

void CJourney::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "journey-XXXXXX").string();
  // mkdtemp writes the name it found over the X's and creates the folder, so each test has a home
  // of its own. On failure mHome stays empty, and TearDown then removes nothing.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  mHome = pattern;
  for (const char* variable : kHomeVariables) {
    std::filesystem::create_directories(FolderOf(mHome, variable));
    // Set in this very process, because the program runs inside it and reads its folders from the
    // environment.
    setenv(variable, FolderOf(mHome, variable).c_str(), 1);
  }
}

// A journey that ends with the program still running (it failed half way) leaves it as a
// user would, dropping what is unsaved: menus and dialogs closed with Escape, windows by
// their close boxes, a question about saving answered "Don't Save". Only a program that
// still runs after that is made to leave its loops.
void CJourney::LeaveProgram() {
  // Each round closes one thing at most. The bound keeps a window that refuses to close from
  // holding the test forever; TearDown then abandons the run.
  for (int round = 0; round < 30 && Running(); ++round) {
    const Hwnd front = Front();
    if (front == 0) break;
    // Looked for first in each round, since an Escape would cancel the question and with it the
    // closing that raised it.
    if (const std::optional<DrawnText> dontSave = Located("Don't Save", "", 0)) {
      MoveAndClick(Middle(dontSave->rect), 1);
    } else if (round % 2 == 0) {
      Host().Key(VK_ESCAPE, 27, kInputGapMs);
      // Step works out the settling time from mScriptEnd, so it has to cover the event just
      // queued.
      mScriptEnd = Host().Milliseconds() + 2 * kInputGapMs;
      Step();
    } else {
      Host().CloseBox(front, kInputGapMs);
      mScriptEnd = Host().Milliseconds() + kInputGapMs;
      Step();
    }
  }
}

void CJourney::TearDown() {
  if (Running()) LeaveProgram();
  // Still running after the polite way out. Turn cannot serve here, because it returns when the
  // program waits again, while this has to last until the program has ended.
  if (mRun && !mRun->ended) {
    std::unique_lock<std::mutex> lock(mRun->mutex);
    mRun->abandon = true;
    // Wakes the program out of TakeTurn, where it then finds abandon set.
    mRun->programTurn = true;
    mRun->turnChanged.notify_all();
    if (!mRun->turnChanged.wait_for(lock, TestWait(kStepTimeLimit), [&] { return mRun->ended; })) {
      std::fprintf(stderr, "journey: the program did not end when the journey was left\n");
      std::abort();
    }
  }
  // The end is announced from inside the job, which still holds the run's mutex at that moment.
  // The run may be destroyed once the job has really returned.
  if (mRun) CProgramThread::Get().WaitIdle();
  mRun.reset();
  // Latest first, so a variable set twice gets its value from before the first.
  for (auto earlier = mEarlierEnvironment.rbegin(); earlier != mEarlierEnvironment.rend(); ++earlier) {
    if (earlier->second) {
      setenv(earlier->first.c_str(), earlier->second->c_str(), 1);
    } else {
      unsetenv(earlier->first.c_str());
    }
  }
  mEarlierEnvironment.clear();
  std::error_code ignored;
  // After a failure the home folder stays, with its documents and settings, to be looked into.
  if (!mHome.empty() && !HasFailure()) std::filesystem::remove_all(mHome, ignored);
}

void CJourney::SetEnvironment(const char* name, const std::string& value) {
  const char* earlier = std::getenv(name);
  // The old value is copied before setenv, which may make getenv's pointer invalid. No value is
  // kept apart from an empty one: TearDown unsets the former and sets the latter again.
  mEarlierEnvironment.emplace_back(name, earlier ? std::optional<std::string>(earlier) : std::nullopt);
  setenv(name, value.c_str(), 1);
}

// Names a socket in the home folder that nothing listens on, so libcups reaches no print server,
// whatever the machine has. Call it before the start: libcups keeps the server it reached first.
void CJourney::WithoutPrintServer() { SetEnvironment("CUPS_SERVER", Home() + "/no-print-server.sock"); }

// ---- Starting and leaving

void CJourney::Launch(const std::vector<std::string>& arguments, bool closeAtOnce) {
  // A journey may start the program again once it has left (the same HOME and documents).
  if (mRun) CProgramThread::Get().WaitIdle();
  // These times belong to the clock of the run before; kept, they could hold back the first click
  // of the new run.
  mLastClickMs = 0;
  mScriptEnd = 0;
  // Destroys the run before, which is why its job had to return first.
  mRun = std::make_unique<Run>();
  mRun->settleUntil = kSettleMs;
  mRun->closeAtOnce = closeAtOnce;
  // The job holds a plain pointer: mRun must not be reset before the thread is idle again.
  CProgramThread::Get().Run([run = mRun.get(), arguments] {
    // Every run shares this thread, where libcups keeps the print server it first reached:
    // forgotten, the run reaches the one its journey's CUPS_SERVER names, as a new process would.
    cupsSetServer(nullptr);
    run->Main(arguments);
  });
  std::unique_lock<std::mutex> lock(mRun->mutex);
  // The first turn comes when the program has opened and settled, or has ended on its own.
  mRun->turnChanged.wait(lock, [&] { return !mRun->programTurn; });
}

void CJourney::Start(const std::vector<std::string>& arguments) {
  // An ASSERT leaves just the function it stands in, so journeys call this inside
  // ASSERT_NO_FATAL_FAILURE to stop with it.
  ASSERT_FALSE(Running()) << "the program runs already";
  Launch(arguments, false);
  ASSERT_FALSE(mRun->ended) << "the program ended at its start: " << mRun->failure;
  ASSERT_FALSE(Titles().empty()) << "the frame did not show";
}

void CJourney::StartAndCloseAtOnce(const std::vector<std::string>& arguments) {
  ASSERT_FALSE(Running()) << "the program runs already";
  Launch(arguments, true);
  ASSERT_FALSE(mRun->closeAtOnce) << "the frame did not show";
  ASSERT_FALSE(Running()) << "the program did not end at its close box; on screen:\n" << Screen();
  CProgramThread::Get().WaitIdle();
  EXPECT_EQ(mRun->failure, "");
  EXPECT_EQ(mRun->status, 0) << "the exit status";
}

void CJourney::StartOnSample() {
  ASSERT_NO_FATAL_FAILURE(Start({"-W"}));
  const std::string frame = SampleDocumentName() + " - Brantovale Zint";
  ASSERT_TRUE(WaitForWindow(frame)) << "the frame does not show the sample";
}

void CJourney::ProtectSample() {
  Choose({"File", "Users and Security..."});
  ASSERT_TRUE(WaitForWindow("Password Control")) << Screen();
  // The button names the document without its extension, in curly quotes: “Duvi Widgets Zint” for
  // Duvi Widgets Zint.brantovale. Cutting at the last dot keeps any earlier ones in the name.
  Click("Password-protect \xE2\x80\x9C" + SampleDocumentName().substr(0, SampleDocumentName().rfind('.')) + "\xE2\x80\x9D");
  Click("Done", "Password Control");
  ASSERT_TRUE(WaitUntilGone("Password Control")) << Screen();
}

void CJourney::TypeNewUser(const std::string& name, const std::string& initials, const std::string& password) {
  Click("New User\u2026", "Password Control");
  const std::string user = "User Privileges";
  ASSERT_TRUE(WaitForWindow(user)) << Screen();
  // Typed without a click first, so it relies on the window opening with the caret in the name.
  // The window is left open for the caller to set privileges and close it.
  Type(name);
  ClickBeside("Initials:", 40, user);
  Type(initials);
  ClickBeside("Password:", 150, user);
  Type(password);
  ClickBeside("Re-type Password:", 100, user);
  Type(password);
}

void CJourney::ReopenSampleAs(const std::string& name, const std::string& password) {
  const std::string document = SampleDocumentName().substr(0, SampleDocumentName().rfind('.'));
  Choose({"File", "Close \"" + SampleDocumentName() + "\""});
  // A frame is listed after the documents inside it, so the last title is that of the frame, where
  // the recent documents are drawn.
  Click(document, Titles().back());
  Keys("Return");
  ASSERT_TRUE(WaitForWindow("Log In")) << Screen();
  Type(name);
  ClickBeside("Password:", 120, "Log In");
  Type(password);
  // The 1 takes the second "Log In" drawn in the window, counted from 0 in reading order.
  Click("Log In", "Log In", 1);
  ASSERT_TRUE(WaitForWindow(SampleDocumentName() + " - Brantovale Zint")) << Screen();
}

void CJourney::StartOnNewDocument(const std::string& name) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(FrontTitle(), "Welcome") << "a document is open already";  // the home window without a document
  ASSERT_NO_FATAL_FAILURE(Choose({"File", "New", "Brantovale Document..."}));
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Please name your new document", NewDocumentPath(name)));
  ASSERT_NO_FATAL_FAILURE(SetUpNewDocument("OK"));
  ASSERT_TRUE(WaitForWindow(name + ".brantovale - Brantovale Zint"));
}

void CJourney::SetUpNewDocument(const std::string& bankBalances) {
  constexpr char kSetup[] = "Set Up New Document";
  ASSERT_TRUE(WaitForWindow(kSetup)) << Screen();
  const struct {
    const char* step;
    const char* window;
    const char* button;
  } steps[] = {{"Accounts…", "Accounts QuickSetup", "Use"}, {"Periods…", "Financial Year", "OK"}};
  for (const auto& step : steps) {
    ASSERT_NO_FATAL_FAILURE(Click(step.step, kSetup));
    ASSERT_TRUE(WaitForWindow(step.window)) << Screen();
    ASSERT_NO_FATAL_FAILURE(Click(step.button, step.window));
    // Each step's window has to be gone before the next click: a button of the setup window that
    // lies covered is not found by Located.
    ASSERT_TRUE(WaitUntilGone(step.window)) << Screen();
  }
  ASSERT_NO_FATAL_FAILURE(Click("Accept", kSetup));
  ASSERT_TRUE(WaitUntilGone(kSetup)) << Screen();
  ASSERT_TRUE(WaitForWindow("Bank Balances")) << Screen();
  // The caller passes the text of the button that leaves this window: "OK" or "Skip".
  ASSERT_NO_FATAL_FAILURE(Click(bankBalances, "Bank Balances"));
  ASSERT_TRUE(WaitUntilGone("Bank Balances")) << Screen();
}

std::string CJourney::NewDocumentPath(const std::string& name) const { return DataFolder() + "/" + name + ".brantovale"; }

std::string CJourney::SamplePath() const { return DataFolder() + "/" + SampleDocumentName(); }

void CJourney::Exit(const std::string& save) {
  ASSERT_TRUE(Running()) << "the program is not running";
  Choose({"File", "Exit"});
  // The save argument is the button to press in the question about saving, as in Exit("Save"). It
  // is not pressed when the program ended without asking. Leave it empty when no question is
  // expected: one that comes up then fails the journey at the next line.
  if (!save.empty() && Running()) Answer(save);
  ASSERT_FALSE(Running()) << "the program did not end; on screen:\n" << Screen();
  CProgramThread::Get().WaitIdle();
  EXPECT_EQ(mRun->failure, "");
  EXPECT_EQ(mRun->status, 0) << "the exit status";
}

bool CJourney::Running() const { return mRun && !mRun->ended; }

// ---- Steps

void CJourney::Step() {
  if (!Running()) return;
  // The program settles kSettleMs after the last input scripted (now, when none is).
  const std::uint32_t now = Host().Milliseconds();
  // With now at 1000, mScriptEnd at 1120 and events still queued, the program settles at 1120 +
  // kSettleMs. With an empty queue, or a script end already past, it counts from 1000.
  mRun->settleUntil = (Host().ScriptDone() || Before(mScriptEnd, now) ? now : mScriptEnd) + kSettleMs;
  mRun->Turn();
}

void CJourney::WatchSpooling(bool on) {
  // Has no effect before the first start, as the setting lives in the run.
  if (mRun) mRun->watchSpooling = on;
}

void CJourney::Wait(std::uint32_t ms) {
  if (!Running()) return;
  // Time of the virtual clock: the program's timers fall due, while the test does not sleep.
  // kSettleMs comes on top of the time asked for.
  mScriptEnd = Host().Milliseconds() + ms;
  mRun->settleUntil = mScriptEnd + kSettleMs;
  mRun->Turn();
}

// ---- Input

void CJourney::MoveAndClick(Point p, int clicks, const std::vector<int>& held) {
  CHeadlessHost& host = Host();
  const std::uint32_t now = host.Milliseconds();
  std::uint32_t downAt = now + 2 * kInputGapMs;
  // Keeps this press from joining the last one into a double-click. With now at 1000 and the last
  // click ended at 900, the press moves from 1060 to 1400.
  if (mLastClickMs != 0 && Before(downAt, mLastClickMs + kClickSpacingMs)) downAt = mLastClickMs + kClickSpacingMs;
  host.MouseMove(p, kInputGapMs);
  for (int key : held) host.KeyDown(key);
  // The delay counts from the mouse move, which has used one gap already: 1400 - 1000 - 30 = 370
  // ms in that example.
  host.MouseDown(p, 1, downAt - now - kInputGapMs);
  host.MouseUp(p, 1, kInputGapMs);
  std::uint32_t end = downAt + kInputGapMs;
  // Further clicks follow at one gap each, well inside the double-click time. For a double-click
  // pressed at 1400 the last release falls at 1490.
  for (int more = 1; more < clicks; ++more) {
    host.MouseDown(p, 1, kInputGapMs);
    host.MouseUp(p, 1, kInputGapMs);
    end += 2 * kInputGapMs;
  }
  for (int key : held) host.KeyUp(key);
  // Zero stands for no click yet in this run.
  mLastClickMs = end;
  mScriptEnd = end;
  Step();
}

std::vector<int> CJourney::HeldKeys(const std::string& holding) {
  std::vector<int> held;
  for (const std::string& key : Words(holding, '+')) {
    if (key != "ctrl" && key != "shift" && key != "alt") {
      // A non-fatal failure, since a fatal one cannot be raised in a function that returns a
      // value; the other keys are still held.
      ADD_FAILURE() << "a key to hold: " << key;
      continue;
    }
    held.push_back(key == "ctrl" ? VK_CONTROL : key == "shift" ? VK_SHIFT : VK_MENU);
  }
  return held;
}

void CJourney::ClickAt(Point screen, int clicks, const std::string& holding) {
  ASSERT_TRUE(Running()) << "the program is not running";
  MoveAndClick(screen, clicks, HeldKeys(holding));
}

void CJourney::ClickText(const std::string& text, const std::string& window, int nth, int clicks) {
  ASSERT_TRUE(Running()) << "the program is not running";
  // The text has to match a drawn text in full and be visible: one that another window covers
  // counts as not drawn.
  const std::optional<DrawnText> found = Located(text, window, nth);
  ASSERT_TRUE(found) << "\"" << text << "\" is not drawn in " << (window.empty() ? "the front window" : window)
                     << "; on screen:\n" << Screen();
  MoveAndClick(Middle(found->rect), clicks);
}

void CJourney::Click(const std::string& text, const std::string& window, int nth) { ClickText(text, window, nth, 1); }

void CJourney::ClickBeside(const std::string& text, int dx, const std::string& window, int nth) {
  ASSERT_TRUE(Running()) << "the program is not running";
  const std::optional<DrawnText> found = Located(text, window, nth);
  ASSERT_TRUE(found) << "\"" << text << "\" is not drawn in " << (window.empty() ? "the front window" : window)
                     << "; on screen:\n" << Screen();
  // A positive dx counts from the text's right edge, any other from its left: for a caption from
  // 100 to 180, 40 clicks at 220 and -10 at 90. This reaches a field or box that draws no text of
  // its own to click on.
  MoveAndClick({dx > 0 ? found->rect.right + dx : found->rect.left + dx, Middle(found->rect).y}, 1);
}

void CJourney::NewTransaction(const std::string& tab, const std::string& window) {
  Choose({"Show", "Transactions"});
  // The list is titled after the document.
  std::string list;
  for (const std::string& title : Titles())
    if (list.empty() && title.rfind("Transactions for ", 0) == 0) list = title;
  ASSERT_FALSE(list.empty()) << "no Transactions list; on screen:\n" << Screen();
  Click(tab, list);
  Click("New", list);
  ASSERT_TRUE(WaitForWindow(window));
}

void CJourney::ShipSampleOrderWithInvoice(const std::string& ourRef) {
  const std::string list = "Transactions for Duvi Widgets Zint", order = "Sales Order " + ourRef;
  Keys("ctrl+t");
  ASSERT_TRUE(WaitForWindow(list)) << Screen();
  Click("Sales Orders", list);
  DoubleClick(ourRef, list);
  ASSERT_TRUE(WaitForWindow(order)) << Screen();
  Click("Enter Order", order);
  // No window is named, so this is looked for in the one in front.
  Click("Ship goods with invoice");
  Click("OK", order);
  Answer("Don't Hold");
  // Stops with this window open; what happens in it is up to the journey.
  ASSERT_TRUE(WaitForWindow("Process Order")) << Screen();
}

void CJourney::NewDocument(const std::string& path) {
  Choose({"File", "New", "Brantovale Document..."});
  AnswerFileDialog("Please name your new document", path);
  ASSERT_NO_FATAL_FAILURE(SetUpNewDocument("Skip"));
  // The frame's title begins with the file's name without its folders: "New Books.brantovale -
  // Brantovale Zint".
  const std::string name = path.substr(path.rfind('/') + 1);
  ASSERT_TRUE(WaitForWindow(name + " - Brantovale Zint")) << Screen();
}

void CJourney::DoubleClick(const std::string& text, const std::string& window, int nth) {
  ClickText(text, window, nth, 2);
}

void CJourney::ClickField(const std::string& window, int nth, int dx) {
  ASSERT_TRUE(Running()) << "the program is not running";
  CWindowSystem& ws = Windows();
  std::vector<Rect> fields;
  std::vector<Hwnd> pending{WindowOrFront(window)};
  while (!pending.empty()) {
    const Hwnd at = pending.back();
    pending.pop_back();
    // A hidden window is passed over with all its children, such as the fields of a tab not in
    // front. A title that was not found gives 0, hence no fields, and the check below reports it.
    if (at == 0 || !ws.IsWindowVisible(at)) continue;
    if (ws.GetClassName(at) == "EDIT") fields.push_back(ws.GetWindowRect(at));
    for (Hwnd child : ws.GetChildren(at)) pending.push_back(child);
  }
  // Strictly by the top edge, then by the left: unlike in SortForReading, a field one pixel higher
  // comes first even when it stands further right.
  std::sort(fields.begin(), fields.end(), [](const Rect& a, const Rect& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
  // The cast turns a negative number into a huge one, so it fails here as well.
  ASSERT_LT(std::size_t(nth), fields.size()) << "no text field " << nth << " in "
                                             << (window.empty() ? "the front window" : window) << "; on screen:\n"
                                             << Screen();
  const Rect& field = fields[std::size_t(nth)];
  const Point middle = Middle(field);
  MoveAndClick(dx == 0 ? middle : Point{dx > 0 ? field.right + dx : field.left + dx, middle.y}, 1);
}

void CJourney::Drag(const std::string& text, const std::string& onto, const std::string& window) {
  ASSERT_TRUE(Running()) << "the program is not running";
  // Both places are taken before the press. If the list scrolls during the drag, the pointer still
  // goes to where the target was at the start.
  const std::optional<DrawnText> from = Located(text, window, 0), to = Located(onto, window, 0);
  ASSERT_TRUE(from && to) << "\"" << text << "\" or \"" << onto << "\" is not drawn; on screen:\n" << Screen();
  DragBetween(Middle(from->rect), Middle(to->rect));
}

void CJourney::DragBy(const std::string& text, Point by, const std::string& window) {
  ASSERT_TRUE(Running()) << "the program is not running";
  const std::optional<DrawnText> from = Located(text, window, 0);
  ASSERT_TRUE(from) << "\"" << text << "\" is not drawn; on screen:\n" << Screen();
  const Point start = Middle(from->rect);
  DragBetween(start, {start.x + by.x, start.y + by.y});
}

void CJourney::DragAt(Point screen, Point by) {
  ASSERT_TRUE(Running()) << "the program is not running";
  DragBetween(screen, {screen.x + by.x, screen.y + by.y});
}

void CJourney::DragBetween(Point start, Point end) {
  CHeadlessHost& host = Host();
  // The time from now to the press, lengthened below as in MoveAndClick.
  std::uint32_t gap = 2 * kInputGapMs;
  // Apart from the last click by more than a double click's time: a press, not a second click.
  if (mLastClickMs != 0 && Before(host.Milliseconds() + gap, mLastClickMs + kClickSpacingMs))
    gap = mLastClickMs + kClickSpacingMs - host.Milliseconds();
  host.MouseMove(start, kInputGapMs);
  host.MouseDown(start, 1, gap - kInputGapMs);
  constexpr int kSteps = 8;
  // Moves in eight equal steps, so that the program sees a drag under way and not a jump. From x
  // 100 to 150 the pointer passes 106, 112, 118, 125 and so on; the division rounds, but the last
  // step lands exactly on the end.
  for (int step = 1; step <= kSteps; ++step)
    host.MouseMove({start.x + (end.x - start.x) * step / kSteps, start.y + (end.y - start.y) * step / kSteps},
                   kInputGapMs);
  host.MouseUp(end, 1, kInputGapMs);
  // The clock has not moved while the events were queued, so this adds the whole script: the time
  // to the press, eight moves and the release.
  mLastClickMs = host.Milliseconds() + gap + (kSteps + 1) * kInputGapMs;
  mScriptEnd = mLastClickMs;
  Step();
}

void CJourney::DropAt(Point screen, const std::vector<std::string>& files, const std::string& text) {
  ASSERT_TRUE(Running()) << "the program is not running";
  DropData data;
  data.files = files;
  data.text = text;
  CWindowLayer* layer = mRun->layer;
  // Runs on the program's thread at its next wait, as a real drop would arrive, and not on the
  // journey's. The data is captured by value.
  mRun->delivery = [layer, data, screen] {
    // A target that wants none of the data gets a leave instead of a drop.
    if (layer->Drops().DragEnter(data, screen, 0) != DROPEFFECT_NONE) layer->Drops().Drop(screen, 0);
    else layer->Drops().DragLeave();
  };
  Wait(kInputGapMs);
}

void CJourney::Wheel(const std::string& text, int delta, const std::string& window) {
  ASSERT_TRUE(Running()) << "the program is not running";
  const std::optional<DrawnText> found = Located(text, window, 0);
  ASSERT_TRUE(found) << "\"" << text << "\" is not drawn; on screen:\n" << Screen();
  CHeadlessHost& host = Host();
  // The pointer goes there first, then the wheel turns at the same place; the text tells which
  // pane is meant.
  host.MouseMove(Middle(found->rect), kInputGapMs);
  host.Wheel(Middle(found->rect), delta, kInputGapMs);
  mScriptEnd = host.Milliseconds() + 2 * kInputGapMs;
  Step();
}

void CJourney::PointAt(Point screen) {
  ASSERT_TRUE(Running()) << "the program is not running";
  CHeadlessHost& host = Host();
  host.MouseMove(screen, kInputGapMs);
  mScriptEnd = host.Milliseconds() + 2 * kInputGapMs;
  Step();
}

void CJourney::Answer(const std::string& button) {
  ASSERT_TRUE(Running()) << "the program is not running";
  const std::string front = FrontTitle();
  Click(button, front);
}

void CJourney::AnswerFileDialog(const std::string& title, const std::string& path) {
  ASSERT_TRUE(WaitForWindow(title));
  // Selects the name the dialog suggests, so that the path typed next replaces it.
  Keys("ctrl+a");
  Type(path);
  Keys("Return");
}

void CJourney::CloseWindow(const std::string& title) {
  ASSERT_TRUE(Running()) << "the program is not running";
  const Hwnd window = Find(title);
  ASSERT_NE(window, 0u) << "no window \"" << title << "\"; on screen:\n" << Screen();
  Host().CloseBox(window, kInputGapMs);
  mScriptEnd = Host().Milliseconds() + kInputGapMs;
  Step();
}

void CJourney::Keys(std::string_view keys) {
  ASSERT_TRUE(Running()) << "the program is not running";
  CHeadlessHost& host = Host();
  std::uint32_t at = host.Milliseconds();
  for (const std::string& chord : Words(keys, ' ')) {
    std::vector<std::string> parts = Words(chord, '+');
    // The plus key itself, as in "ctrl++": the split swallowed it. A lone "+" is not mended and
    // fails at the next line, so type that one with Type.
    if (chord.size() > 1 && chord.back() == '+') parts.push_back("+");
    ASSERT_FALSE(parts.empty()) << chord;
    const std::string key = parts.back();
    parts.pop_back();
    bool ctrl = false, alt = false, shift = false;
    for (const std::string& modifier : parts) {
      ctrl |= modifier == "ctrl";
      alt |= modifier == "alt";
      shift |= modifier == "shift";
      ASSERT_TRUE(modifier == "ctrl" || modifier == "alt" || modifier == "shift") << "a modifier: " << modifier;
    }
    int virtualKey = 0;
    std::uint32_t character = 0;
    if (key.size() == 1) {
      const char c = key[0];
      const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      virtualKey = VirtualKeyOfSymbol(static_cast<unsigned char>(c));  // letters, digits and punctuation
      character = static_cast<unsigned char>(shift ? upper : c);
      // With ctrl a letter types its control code, as a keyboard does: ctrl+a gives 0x41 & 0x1F =
      // 1 and ctrl+s gives 19. Other keys type nothing with ctrl.
      if (ctrl) character = std::isalpha(static_cast<unsigned char>(c)) ? (upper & 0x1F) : 0;
    } else if (key.size() > 1 && key[0] == 'F' && std::isdigit(static_cast<unsigned char>(key[1]))) {
      // F5 becomes VK_F1 + 4.
      virtualKey = VK_F1 + std::atoi(key.c_str() + 1) - 1;
    } else {
      for (const KeyName& k : kKeyNames)
        if (key == k.name) {
          virtualKey = k.virtualKey;
          character = k.character;
        }
      // A misspelt name fails here rather than passing as a key that does nothing.
      ASSERT_NE(virtualKey, 0) << "a key: " << key;
    }
    const struct {
      bool held;
      int virtualKey;
    } modifiers[] = {{ctrl, VK_CONTROL}, {alt, VK_MENU}, {shift, VK_SHIFT}};
    // The modifiers go down before the key and come up after it, so the program finds them held
    // when the key arrives.
    for (const auto& m : modifiers)
      if (m.held) host.KeyDown(m.virtualKey, 0, kInputGapMs);
    host.KeyDown(virtualKey, character, kInputGapMs);
    host.KeyUp(virtualKey, kInputGapMs);
    for (const auto& m : modifiers)
      if (m.held) host.KeyUp(m.virtualKey, kInputGapMs);
    // A press and a release for the key and for each modifier: ctrl+s takes four gaps, 120 ms.
    at += 2 * kInputGapMs + (ctrl + alt + shift) * 2 * kInputGapMs;
  }
  mScriptEnd = at;
  Step();
}

void CJourney::Type(std::string_view text) {
  ASSERT_TRUE(Running()) << "the program is not running";
  CHeadlessHost& host = Host();
  std::uint32_t at = host.Milliseconds();
  for (const std::uint32_t c : CodePoints(text)) {
    const bool upper = c < 0x80 && std::isupper(static_cast<int>(c));
    // The virtual keys of letters and digits equal their capital or digit in ASCII. Other
    // characters, accented ones among them, arrive by their character alone with virtual key 0.
    const int virtualKey = c == '\n' ? VK_RETURN : c < 0x80 && std::isalnum(static_cast<int>(c)) ? std::toupper(static_cast<int>(c))
                                     : c == ' '                                           ? VK_SPACE
                                                                                          : 0;
    if (upper) host.KeyDown(VK_SHIFT, 0, kInputGapMs);
    host.KeyDown(virtualKey, c == '\n' ? '\r' : c, kInputGapMs);
    host.KeyUp(virtualKey, kInputGapMs);
    if (upper) host.KeyUp(VK_SHIFT, kInputGapMs);
    // A capital has its shift pressed and released around it: "Ab" takes 4 + 2 gaps, 180 ms.
    at += (upper ? 4 : 2) * kInputGapMs;
  }
  mScriptEnd = at;
  Step();
}

// ---- Menus

void CJourney::OpenMenus(const std::vector<std::string>& titles, bool chooseLast, const std::vector<int>& held) {
  ASSERT_TRUE(Running()) << "the program is not running";
  ASSERT_FALSE(titles.empty());
  CWindowSystem& ws = Windows();
  Hwnd frame = 0;
  // The frontmost visible window that has a menu bar is taken for the frame.
  for (Hwnd top : ws.GetTopLevelWindows())
    if (ws.IsWindowVisible(top) && !ws.GetMenuBandRect(top).IsEmpty()) {
      frame = top;
      break;
    }
  ASSERT_NE(frame, 0u) << "no window with a menu bar; on screen:\n" << Screen();
  const Rect band = ws.GetMenuBandRect(frame);
  std::optional<DrawnText> title;
  // Looked for inside the bar alone, as the same word may be drawn elsewhere in the frame.
  for (const DrawnText& t : ws.GetDrawnTexts(frame))
    if (t.text == titles[0] && band.Contains(Middle(t.rect))) title = t;
  ASSERT_TRUE(title) << "the menu bar draws no \"" << titles[0] << "\"; on screen:\n" << Screen();
  MoveAndClick(Middle(title->rect), 1);
  for (std::size_t i = 1; i < titles.size(); ++i) {
    // The item in the front menu: the pop-up the last click opened.
    std::optional<DrawnText> item;
    for (Hwnd top : ws.GetTopLevelWindows()) {
      if (!ws.IsWindowVisible(top) || top == frame) continue;
      for (const DrawnText& t : ws.GetDrawnTexts(top))
        if (t.text == titles[i]) item = t;
      // Just the frontmost window besides the frame is searched; an equal text in a window further
      // back would be clicked wrongly.
      break;
    }
    if (!item) {
      // Taken before the Escapes, so that the message shows the menus as they were.
      const std::string screen = Screen();
      for (std::size_t open = 0; open < i; ++open) Keys("Escape");  // the menus close again
      FAIL() << "the menu \"" << titles[i - 1] << "\" draws no \"" << titles[i] << "\"; on screen:\n" << screen;
    }
    const bool last = i + 1 == titles.size();
    if (last && !chooseLast) {
      // Remembered with its colour but not clicked. The menus stay open, and MenuItemEnabled
      // closes them.
      mMenuItem = *item;
      return;
    }
    // The drawn colour tells whether an item can be chosen. This holds for the items that open
    // submenus on the way too.
    if (item->colour == ws.GetSysColor(COLOR_GRAYTEXT)) {
      const std::string screen = Screen();
      for (std::size_t open = 0; open < i; ++open) Keys("Escape");
      FAIL() << "\"" << titles[i] << "\" is greyed in the menu \"" << titles[i - 1] << "\"; on screen:\n" << screen;
    }
    // The held keys are for the command itself, so opening the submenus goes without them.
    MoveAndClick(Middle(item->rect), 1, last ? held : std::vector<int>{});
  }
}

void CJourney::Choose(const std::vector<std::string>& titles, const std::string& holding) {
  OpenMenus(titles, true, HeldKeys(holding));
}

bool CJourney::MenuItemEnabled(const std::vector<std::string>& titles) {
  // Emptied first, so that an item from an earlier call is not judged when OpenMenus fails.
  mMenuItem.reset();
  OpenMenus(titles, false);
  const std::optional<DrawnText> item = mMenuItem;
  // Escape closes each open menu, and the bar's highlight after the last.
  for (std::size_t i = 0; i < titles.size(); ++i) Keys("Escape");
  if (!item) return false;
  return item->colour != Windows().GetSysColor(COLOR_GRAYTEXT);
}

// ---- Reading

CWindowSystem& CJourney::Windows() const { return mRun->layer->Windows(); }
// Like Windows(), it goes through the run's layer, so callers check Running() first.
CHeadlessHost& CJourney::Host() const { return *mRun->layer->Headless(); }

std::vector<Hwnd> CJourney::ShownWindows() const {
  std::vector<Hwnd> shown;
  if (!Running()) return shown;
  CWindowSystem& ws = Windows();
  for (Hwnd top : ws.GetTopLevelWindows()) {
    if (!ws.IsWindowVisible(top)) continue;
    for (Hwnd child : ws.GetChildren(top)) {
      if (ws.GetClassName(child) != "MDICLIENT") continue;
      for (Hwnd document : ws.GetChildren(child))
        if (ws.IsWindowVisible(document)) shown.push_back(document);
    }
    // The frame follows the documents inside it, so the front document's title comes before the
    // frame's in Titles and FrontTitle.
    shown.push_back(top);
  }
  return shown;
}

std::vector<std::string> CJourney::Titles() const {
  std::vector<std::string> titles;
  // Windows without a title are left out, so FrontTitle may name a window that lies behind an
  // untitled one.
  for (Hwnd window : ShownWindows())
    if (std::string title = Windows().GetWindowText(window); !title.empty()) titles.push_back(std::move(title));
  return titles;
}

std::string CJourney::FrontTitle() const {
  const std::vector<std::string> titles = Titles();
  return titles.empty() ? std::string() : titles.front();
}

Hwnd CJourney::Find(const std::string& title) const {
  // An empty title finds the first untitled window, which is how WaitForWindow("") waits for one.
  // WindowOrFront reads an empty title differently, as the window in front.
  for (Hwnd window : ShownWindows())
    if (Windows().GetWindowText(window) == title) return window;
  return 0;
}

Hwnd CJourney::Front() const {
  if (!Running()) return 0;
  CWindowSystem& ws = Windows();
  // The frontmost top-level window, titled or not; document windows inside the frame are not
  // looked at.
  for (Hwnd top : ws.GetTopLevelWindows())
    if (ws.IsWindowVisible(top)) return top;
  return 0;
}

Hwnd CJourney::WindowOrFront(const std::string& title) const { return title.empty() ? Front() : Find(title); }

bool CJourney::Shows(const std::string& title) const { return Find(title) != 0; }

Rect CJourney::WindowRect(const std::string& title) const {
  const Hwnd window = Find(title);
  return window ? Windows().GetWindowRect(window) : Rect{};
}

bool CJourney::WaitForWindow(const std::string& title, std::uint32_t waitMs) {
  // Looks at least once, even with no time to wait, and stops early when the program has ended.
  // Not finding the window already fails the test, so ask Shows where a window may rightly be
  // missing.
  for (std::uint32_t waited = 0;; waited += kSettleMs) {
    if (Shows(title)) return true;
    if (waited >= waitMs || !Running()) break;
    Wait(kSettleMs);
  }
  ADD_FAILURE() << "no window \"" << title << "\"; on screen:\n" << Screen();
  return false;
}

bool CJourney::WaitUntilGone(const std::string& title, std::uint32_t waitMs) {
  for (std::uint32_t waited = 0;; waited += kSettleMs) {
    // True as well once the program has ended, as no windows are shown then.
    if (!Shows(title)) return true;
    if (waited >= waitMs) break;
    Wait(kSettleMs);
  }
  ADD_FAILURE() << "the window \"" << title << "\" is still there; on screen:\n" << Screen();
  return false;
}

std::vector<DrawnText> CJourney::DrawnTexts(const std::string& window) const {
  const Hwnd hwnd = WindowOrFront(window);
  if (hwnd == 0) return {};
  CWindowSystem& ws = Windows();
  std::vector<DrawnText> texts;
  // Texts are kept by top-level window. Those of a document or control are picked out by asking
  // which window lies uppermost at the middle of each text, which also drops the texts that
  // something covers.
  for (const DrawnText& t : ws.GetDrawnTexts(ws.GetTopLevel(hwnd))) {
    const Hwnd at = ws.WindowFromPoint(Middle(t.rect));
    if (at == hwnd || ws.IsChild(hwnd, at)) texts.push_back(t);
  }
  SortForReading(texts);
  return texts;
}

std::vector<std::string> CJourney::Texts(const std::string& window) const {
  std::vector<std::string> out;
  for (const DrawnText& t : DrawnTexts(window)) out.push_back(t.text);
  return out;
}

bool CJourney::ShowsText(const std::string& text, const std::string& window, bool part) const {
  // Without part the whole drawn text has to be equal; with it a piece is enough, as for "created:
  // 1" within a longer line.
  for (const std::string& t : Texts(window))
    if (part ? t.find(text) != std::string::npos : t == text) return true;
  return false;
}

std::string CJourney::Joined(const std::string& window) const {
  std::string out;
  // Neighbours in reading order stand side by side, so a journey can check a table row by
  // searching for "3 | CustomerType | 1".
  for (const std::string& t : Texts(window)) out += (out.empty() ? "" : " | ") + t;
  return out;
}

std::optional<DrawnText> CJourney::Located(const std::string& text, const std::string& window, int nth) const {
  int seen = 0;
  for (const DrawnText& t : DrawnTexts(window))
    if (t.text == text && seen++ == nth) return t;
  return std::nullopt;
}

std::string CJourney::StatusLine() const {
  if (!Running()) return {};
  CWindowSystem& ws = Windows();
  for (Hwnd top : ws.GetTopLevelWindows())
    for (Hwnd child : ws.GetChildren(top))
      if (ws.GetClassName(child) == "BrantovaleStatus") {
        // The status line's texts are kept with those of its top-level window, so they are picked
        // by lying inside its rectangle.
        const Rect line = ws.GetWindowRect(child);
        std::string out;
        for (const DrawnText& t : ws.GetDrawnTexts(top))
          if (line.Contains(Middle(t.rect))) out += (out.empty() ? "" : " ") + t.text;
        return out;
      }
  return {};
}

std::string CJourney::Screen() const {
  // Usable in a failure message at any time: after the end it gives the reason the run left
  // behind.
  if (!Running()) return "(the program has ended" + (mRun && !mRun->failure.empty() ? ": " + mRun->failure : "") + ")\n";
  std::ostringstream out;
  CWindowSystem& ws = Windows();
  for (Hwnd top : ws.GetTopLevelWindows()) {
    if (!ws.IsWindowVisible(top)) continue;
    out << "[" << ws.GetWindowText(top) << "]";
    std::vector<DrawnText> texts = ws.GetDrawnTexts(top);
    SortForReading(texts);
    for (const DrawnText& t : texts)
      if (ws.GetTopLevel(ws.WindowFromPoint(Middle(t.rect))) == top) out << " " << t.text << " |";
    out << "\n";
  }
  return out.str();
}

std::uint32_t CJourney::ScreenPixel(Point screen) const {
  if (!Running()) return 0;
  std::unique_ptr<ImageSurface> shot = Host().Screenshot();
  // Zero, which is also a colour value, stands for no picture.
  return shot ? shot->Pixel(screen.x, screen.y) : 0;
}

void CJourney::KeepScreenshot(const std::string& name) const {
  const char* folder = std::getenv("BV_JOURNEY_SCREENSHOTS");
  // Pictures are written when the variable names a folder and skipped otherwise. The file is
  // called after the test and the name given, such as
  // BatchCountsAreTypedInTheirCellsAndKept-batches.png.
  if (!folder || !Running()) return;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string file = std::string(folder) + "/" + (test ? std::string(test->name()) + "-" : "") + name + ".png";
  if (std::unique_ptr<ImageSurface> shot = Host().Screenshot()) std::ofstream(file, std::ios::binary) << shot->EncodePNG();
}

// ---- The books

std::string CJourney::Home() const { return mHome; }
std::string CJourney::DataFolder() const { return FolderOf(mHome, "XDG_DATA_HOME") + "/Brantovale"; }

std::string CJourney::WriteHomeFile(const std::string& name, const std::string& text) const {
  const std::string path = mHome + "/" + name;
  // Binary, so the line ends stay as given. The stream is closed at the end of this statement, so
  // the file is complete when its path is returned; a file of that name is replaced.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

void CJourney::TrustAuthority(const std::string& certificate) const {
  const std::string folder = mHome + "/.config/Brantovale";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(certificate, folder + "/trusted_authorities.pem",
                             std::filesystem::copy_options::overwrite_existing);
}

void CJourney::SetServiceAddress(const std::string& name, const std::string& address) const {
  const std::string folder = mHome + "/.config/Brantovale";
  std::filesystem::create_directories(folder);
  CSettingsStore store(folder + "/settings");
  // Loaded before the change, so that saving writes the address along with the settings already
  // there.
  ASSERT_EQ(store.Load(), 0);
  store.SetValue("Services", name, SettingValue::Text(address));
  ASSERT_EQ(store.Save(), 0);
}

void CJourney::PayTwoInvoicesUpToTheChequeRun() {
  ASSERT_TRUE(WaitForWindow("Pay Creditors")) << Screen();
  Click("KM012", "Pay Creditors");
  // Extends the selection from the clicked invoice to the row below it, which makes the two.
  Keys("shift+Down");
  Click("Full", "Pay Creditors");
  Click("Next", "Pay Creditors");
  ASSERT_TRUE(WaitForWindow("Creditor Cheque Run")) << Screen();
}

void CJourney::PayTwoInvoicesUpToThePaymentRun(const std::string& firstNumber) {
  ASSERT_NO_FATAL_FAILURE(PayTwoInvoicesUpToTheChequeRun());
  Keys("Tab");  // leaves the date, whose calendar covers the cheque number
  ClickBeside("First Payment/Cheque #:", 30, "Creditor Cheque Run");
  // Selects the number suggested there, so that the typed one replaces it.
  Keys("ctrl+a");
  Type(firstNumber);
  Keys("Tab");
  Click("Next", "Creditor Cheque Run");
  ASSERT_TRUE(WaitForWindow("Payment Run")) << Screen();
}

std::vector<std::string> CJourney::Shell(const std::vector<std::string>& commands, const std::string& document,
                                         const std::vector<std::string>& options) const {
  // The commands run in a process of their own on the document's file, so journeys ask after the
  // program has saved and left. Opening gives no answer of its own: the first answer belongs to
  // the first command given.
  std::vector<std::string> all{"open file=\"" + (document.empty() ? SamplePath() : document) + "\""};
  all.insert(all.end(), commands.begin(), commands.end());
  return ShellCommands(all, options);
}

std::string CJourney::Answer1(const std::string& command) const {
  const std::vector<std::string> answers = Shell({command});
  return answers.empty() ? "" : answers[0];
}

std::vector<std::string> CJourney::ShellCommands(const std::vector<std::string>& commands,
                                                 const std::vector<std::string>& options) const {
  std::vector<std::string> all{"-q"};
  all.insert(all.end(), options.begin(), options.end());
  return RunShell(all, commands);
}

std::vector<std::string> CJourney::ShellOnSample(const std::vector<std::string>& commands) const {
  return RunShell({"-W", "-q"}, commands);
}

void CJourney::ImportItem(const std::map<std::string, std::string>& fields) const {
  // The items' import takes its columns in this order after a line of headings.
  static const std::vector<std::string> kColumns = {
      "Code", "Supplier", "SuppliersCode", "Description", "Comment", "Category1", "Category2", "Category3",
      "Category4", "SalesAcct", "StockAcct", "COGAcct", "SellUnit", "SellPrice", "SellPriceB",
      "SellPriceC", "SellPriceD", "SellPriceE", "SellPriceF", "QtyBrkSellPriceA1", "QtyBrkSellPriceA2",
      "QtyBrkSellPriceA3", "QtyBrkSellPriceA4", "QtyBrkSellPriceB1", "QtyBrkSellPriceB2",
      "QtyBrkSellPriceB3", "QtyBrkSellPriceB4", "QtyBreak1", "QtyBreak2", "QtyBreak3", "QtyBreak4",
      "BuyUnit", "BuyPrice", "ConversionFactor", "SellDiscount", "SellDiscountMode", "ReorderLevel",
      "Type", "Colour", "UserNum", "UserText", "Plussage", "BuyWeight", "StockTakeNewQty", "BarCode",
      "BuyPriceCurrency", "Custom1", "Custom2", "Custom3", "Custom4", "LeadTimeDays", "SellWeight",
      "Flags", "MinBuildQty", "NormalBuildQty", "Count", "Custom5", "Custom6", "Custom7", "Custom8",
      "BuyTaxCodeOverride", "SellTaxCodeOverride"};
  std::string headings, row;
  for (const std::string& column : kColumns) {
    // The address tells the first column, which gets no tab before it. This needs the loop to go
    // by reference.
    const char* tab = &column == &kColumns.front() ? "" : "\t";
    headings += tab + column;
    // A column without a value is left empty. A key in fields that is not one of the columns is
    // passed over without a word, so check the spelling.
    row += tab + (fields.count(column) ? fields.at(column) : std::string());
  }
  const std::string code = fields.count("Code") ? fields.at("Code") : std::string("item");
  const std::string file = WriteHomeFile(code + ".txt", headings + "\n" + row + "\n");
  const std::vector<std::string> made =
      ShellCommands({"import filename=\"Product\" file=\"" + file + "\""}, {"-D", "-W"});
  ASSERT_EQ(made.size(), 1u);
  ASSERT_NE(made[0].find("created: 1"), std::string::npos) << made[0];
}

std::vector<std::string> CJourney::RunShell(const std::vector<std::string>& options,
                                            const std::vector<std::string>& commands) const {
  // A separate process with this journey's folders and without DISPLAY, so that it cannot open
  // windows on a real screen.
  std::vector<std::string> argv{"env", "-u", "DISPLAY"};
  for (const char* variable : kHomeVariables) argv.push_back(std::string(variable) + "=" + FolderOf(mHome, variable));
  argv.push_back(ProgramPath());
  argv.insert(argv.end(), options.begin(), options.end());
  for (const std::string& command : commands) argv.insert(argv.end(), {"-e", command});
  const std::optional<std::string> out = RunOracle(argv);
  if (!out) {
    // The failure is recorded here, and callers get an empty list, so they check its size before
    // they take an answer.
    ADD_FAILURE() << "the shell failed on " << testing::PrintToString(commands);
    return {};
  }
  // Each answer ends with a bare line end; the lines inside one end with CR LF.
  std::vector<std::string> answers;
  std::string answer;
  // For the output "a\r\nb\nc\n" the answers are "a\nb" and "c". An empty line counts as an empty
  // answer, so the answers keep their places.
  for (std::size_t i = 0; i < out->size(); ++i) {
    const char c = (*out)[i];
    if (c == '\n' && (i == 0 || (*out)[i - 1] != '\r')) {
      answers.push_back(std::exchange(answer, {}));
    } else if (c == '\r' && i + 1 < out->size() && (*out)[i + 1] == '\n') {
      answer += '\n';
      ++i;
    } else {
      answer += c;
    }
  }
  // A last answer that lacks its line end is kept too.
  if (!answer.empty()) answers.push_back(answer);
  return answers;
}

void CJourney::ExpectSoundBooks(const std::string& document, const std::vector<std::string>& options) const {
  const std::vector<std::string> answers =
      Shell({"diagnose", "=GetBalance(\"1\", CurrentPeriod())"}, document, options);
  // One answer for each command, checked before they are used by position.
  ASSERT_EQ(answers.size(), 2u) << testing::PrintToString(answers);
  EXPECT_NE(answers[0].find("Blocks OK, "), std::string::npos) << answers[0];
  EXPECT_NE(answers[0].find("Ledgers OK"), std::string::npos) << answers[0];
  EXPECT_NE(answers[0].find("Transactions OK"), std::string::npos) << answers[0];
  // Books that had to be mended do not count as sound, even if everything is in order afterwards.
  EXPECT_EQ(answers[0].find("Repaired"), std::string::npos) << answers[0];
  // The balance is a rounded decimal number, so less than half a hundredth counts as zero: 0.004
  // passes and 0.01 does not.
  EXPECT_NEAR(std::stod(answers[1]), 0, 0.005) << "the trial balance";
}

// ---- Opening windows in turn

void CWindowsJourney::OpenEach(const std::vector<WindowOpening>& openings) {
  for (const WindowOpening& o : openings) {
    // How the window was opened, for the failure messages. When both a menu and keys are given,
    // the menu is used.
    const std::string how = o.menu.empty() ? o.keys : testing::PrintToString(o.menu);
    if (o.menu.empty()) {
      Keys(o.keys);
    } else {
      Choose(o.menu);
    }
    ASSERT_TRUE(WaitForWindow(o.title)) << how << ": " << testing::PrintToString(Titles());
    EXPECT_EQ(FrontTitle(), o.title) << how << "\n" << Screen();
    if (!o.view.empty()) Click(o.view, o.title);
    if (!o.text.empty()) {
      EXPECT_TRUE(ShowsText(o.text, o.title, true)) << how << "\n" << Screen();
    }
    Keys("Escape");
    // Some windows do not close on Escape; those are closed by their box. Each has to be gone
    // before the next opening, or one left over could pass for a new one.
    if (Shows(o.title)) CloseWindow(o.title);
    ASSERT_TRUE(WaitUntilGone(o.title)) << how << "\n" << Screen();
  }
}

// ---- Transaction import files

std::string WriteImportFile(const std::string& path, std::int16_t table,
                            const std::vector<std::vector<std::pair<std::string, std::string>>>& rows) {
  const std::vector<std::string> columns = DefaultImportColumns(table);
  std::ofstream out(path, std::ios::binary);
  for (std::size_t c = 0; c < columns.size(); ++c) out << (c ? "\t" : "") << columns[c];
  out << "\n";
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      // Cells are matched by column name, so a row may give them in any order. A missing one is
      // left empty, an unknown name is dropped, and of two with the same name the first counts.
      // Values go out as they are, so a tab inside one would shift the columns after it.
      const auto value =
          std::find_if(row.begin(), row.end(), [&](const auto& cell) { return cell.first == columns[c]; });
      out << (c ? "\t" : "") << (value == row.end() ? "" : value->second);
    }
    out << "\n";
  }
  return path;
}

std::string WriteTransactionImport(const std::string& path,
                                   const std::vector<std::vector<std::pair<std::string, std::string>>>& rows) {
  return WriteImportFile(path, kTransactionTable, rows);
}

void CPrintingJourney::SetUp() {
  // First, because the folders below lie in the home that it creates.
  CJourney::SetUp();
  std::filesystem::create_directories(Documents());
  WithoutPrintServer();
}

std::string CPrintingJourney::Documents() const { return Home() + "/Documents"; }

std::string CPrintingJourney::PdfText(const std::string& pdf) {
  // The lone "-" sends the text to standard output, and -layout keeps columns side by side. An
  // empty string means that the tool failed or the document holds no text.
  return RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or("");
}

std::string PdfPageSize(const std::string& pdf) {
  const std::string info = RunOracle({"pdfinfo", pdf}).value_or("");
  const std::size_t at = info.find("Page size:");
  if (at == std::string::npos) return "";
  // The 10 skips "Page size:" itself: the line "Page size:   612 x 792 pts (letter)" gives "612 x
  // 792".
  const std::size_t start = info.find_first_not_of(' ', at + 10), end = info.find(" pts", start);
  return info.substr(start, end - start);
}

void CPrintingJourney::PrintStatementsToPdf() {
  ASSERT_NO_FATAL_FAILURE(Choose({"Command", "Print Statements..."}));
  ASSERT_TRUE(WaitForWindow("Print Statements")) << Screen();
  Click("Preview", "Print Statements");
  // The first click opens the list of destinations by the one now chosen; this picks from the
  // list, which is then the window in front.
  Click("PDF File");
  Click("Print", "Print Statements");
  ASSERT_TRUE(WaitUntilGone("Print Statements")) << Screen();
}
