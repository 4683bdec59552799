// The UI port: the one seam through which alerts, questions, progress and key-state
// queries reach the user. The headless port (command line, tests, CI) logs alerts and
// answers with the default button, or with answers a test has queued; the windowed port
// comes with the window framework and replaces it with SetUIPort.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

// One alert as DoAlert and RunAlertDialog receive it. kind 0 and 2 warn, 1 informs.
struct AlertRequest {
  std::string message;
  std::string detail;
  int kind = 0;
  std::vector<std::string> buttons;  // empty: the default set
  int timeoutSeconds = 0;            // 0: none
  std::string helpTopic;             // a page of the manual: a Help button shows it
};

// One password entry window as AskPassword receives it: the typing shows as "*" unless
// the user turns on showing it, and at most maximum characters are taken.
struct PasswordRequest {
  std::string title;
  std::string prompt;
  std::string label;
  std::size_t maximum = 0;
  std::string saveBox;  // the title of a check box offering to save the password; "": none
};
struct PasswordAnswer {
  std::string password;
  bool save = false;  // the save box was ticked
};

class UIPort {
 public:
  virtual ~UIPort() = default;
  // Shows the alert and returns the 1-based number of the button chosen (0: none).
  virtual int Alert(const AlertRequest& request) = 0;
  // Asks a question with numbered answers; returns the 1-based answer, defaultAnswer
  // when nobody can be asked.
  virtual int Question(const std::string& text, const std::vector<std::string>& answers, int defaultAnswer) = 0;
  // A progress window: Begin, any number of Update (0 to 100), End. Update returns false
  // when the user asked to stop.
  virtual void ProgressBegin(const std::string& title) = 0;
  virtual bool ProgressUpdate(int percent, const std::string& text) = 0;
  virtual void ProgressEnd() = 0;
  // True while the key is held (kKeyShift, kKeyControl, kKeyOption, kKeyMouseButton).
  virtual bool KeyIsDown(int key) = 0;
  // Asks for a password; false for Cancel (the answer is then left empty).
  virtual bool AskPassword(const PasswordRequest& request, PasswordAnswer& answer) = 0;
  // A long operation without a progress window of its own asks whether the user wants it
  // stopped (Escape); never in a run without windows.
  virtual bool StopRequested() { return false; }
};

constexpr int kKeyShift = 1;
constexpr int kKeyControl = 2;
constexpr int kKeyOption = 3;
constexpr int kKeyMouseButton = 4;

// Writes one line to the program's log. The foundation's log installs itself here; until
// then lines go to standard error.
using UILogSink = void (*)(const char* line);
void SetUILogSink(UILogSink sink);

// The headless port: alerts and questions are logged and answered from the queue of
// scripted answers, else 0 for alerts and the default for questions; a progress window is
// logged by its title ("[PROGRESS] Transmogrifying - Phase 1 of 2…"); a password request
// is logged (title and prompt, never an answer) and answered from the queue of scripted
// passwords, else Cancel. Keys are never down unless a test presses them. Not
// thread-safe: main thread only.
class HeadlessUIPort : public UIPort {
 public:
  int Alert(const AlertRequest& request) override;
  int Question(const std::string& text, const std::vector<std::string>& answers, int defaultAnswer) override;
  void ProgressBegin(const std::string& title) override;
  bool ProgressUpdate(int percent, const std::string& text) override;
  void ProgressEnd() override;
  bool KeyIsDown(int key) override;
  bool AskPassword(const PasswordRequest& request, PasswordAnswer& answer) override;

  // Test hooks.
  void QueueAnswer(int answer) { mAnswers.push_back(answer); }
  void QueuePassword(const PasswordAnswer& answer) { mPasswords.push_back(answer); }
  const std::vector<PasswordRequest>& PasswordRequests() const { return mPasswordRequests; }
  void SetKeyDown(int key, bool down);
  const std::vector<AlertRequest>& Alerts() const { return mAlerts; }
  // The titles of the progress windows begun, in order (the latest 64).
  const std::vector<std::string>& Progresses() const { return mProgresses; }
  void Reset();

 private:
  int NextAnswer(int fallback);

  std::deque<int> mAnswers;
  std::vector<AlertRequest> mAlerts;
  std::vector<std::string> mProgresses;
  std::vector<int> mKeysDown;
  std::deque<PasswordAnswer> mPasswords;
  std::vector<PasswordRequest> mPasswordRequests;
};

// The port in use: the process's headless port until SetUIPort installs another (null
// restores the headless port).
UIPort& CurrentUIPort();
HeadlessUIPort& TheHeadlessUIPort();
void SetUIPort(UIPort* port);

// Passed as button1 to select the default set of buttons.
extern const char* const kDefaultButtons;

// Alert with up to three button titles (kDefaultButtons as the first: the default set),
// an optional help topic (a page of the manual; null: none) that adds a Help button, and a
// time-out in seconds (0: none). Each text shorter than 256 bytes first passes through the
// alert text localiser. Returns the 1-based number of the button chosen; the headless port
// logs "message detail" and returns 0 unless an answer is queued.
int DoAlert(const char* message, const char* detail, int kind, const char* helpTopic, const char* button1,
            const char* button2, const char* button3, int timeoutSeconds);
// DoAlert without the localisation step, for callers that localise their texts.
int RunAlertDialog(const char* message, const char* detail, int kind, const char* helpTopic, const char* button1,
                   const char* button2, const char* button3, int timeoutSeconds);
// DoAlert with the detail defaulting to "", the titles to "Yes" and "No" and no third
// button: true exactly when the answer is 1.
bool AskYesNo(const char* message, const char* detail, const char* helpTopic, const char* button1,
              const char* button2, int kind, int timeoutSeconds);

// The name of the user whose lock refused the last lock request that named one (a server
// document's selections tell it; empty when the last refusal named nobody). Main thread.
void SetLockHolder(const std::string& name);
const std::string& LockHolder();
// The detail of a locked-record alert: with a known holder "<detail> (the user is
// <name>)", else the detail; cut to 255 bytes.
std::string LockedRecordDetail(const std::string& detail);
// The alert for a record locked by another user: the message and LockedRecordDetail of the
// detail with the standard button, no help and no time-out.
int AlertLockedRecord(const char* message, const char* detail, int kind);

// Shows built-in message number (lists 139, 140, 141, 150 and 153, through the error
// text source, cut to 255 bytes) with the standard button. The kind picks the icon: 2 a
// warning (alert kind 0), 3 alert kind 2, 4 a note (alert kind 1), others none (3).
// Headless: the text is logged.
int ErrorAlert(int kind, int number);

// Localises an alert text in place (the foundation installs LocaliseSpelling's form).
using AlertTextLocaliser = void (*)(std::string& text);
void SetAlertTextLocaliser(AlertTextLocaliser localiser);
// The text of built-in message number, localised ("" when none).
using ErrorTextSource = std::string (*)(int number);
void SetErrorTextSource(ErrorTextSource source);

// Process-wide count of alerts on screen; while not 0, windows skip activation work.
extern int AlertsOnScreen;
void EnterAlertState();
// Counts one alert on screen for its scope (the count kept here, where the port reads it),
// put back however the alert ends.
class StAlertOnScreen {
 public:
  StAlertOnScreen() { ++AlertsOnScreen; }
  ~StAlertOnScreen() { --AlertsOnScreen; }
  StAlertOnScreen(const StAlertOnScreen&) = delete;
  StAlertOnScreen& operator=(const StAlertOnScreen&) = delete;
};

// No alert on screen, the headless port in use with nothing queued: the start-up state,
// which the foundation's process-state reset puts back. The installed hooks stay.
void ResetUIPortState();
