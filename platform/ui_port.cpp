/*
 * Turns the alert functions' C strings into an AlertRequest and hands it to the port in use, the
 * headless one until SetUIPort names another. DoAlert localises and goes on through
 * RunAlertDialog; AskYesNo and AlertLockedRecord build on DoAlert, while ErrorAlert fetches its
 * text and calls the port itself. The headless port records what it is asked, logs it and answers
 * from queues. The hooks, port pointer, lock holder and alert count are process-wide variables
 * without a lock.
 */
#include "platform/ui_port.h"

#include <algorithm>
#include <cstdio>

#include "platform/startup_code.h"

namespace {

constexpr std::size_t kKeptProgressTitles = 64;
UILogSink sLogSink = nullptr;
AlertTextLocaliser sLocaliser = nullptr;
ErrorTextSource sErrorTextSource = nullptr;
UIPort* sPort = nullptr;

void LogLine(const std::string& line) {
  if (sLogSink) {
    // The pointer lasts only for the call, so a sink that keeps the line must copy it; the line
    // carries no ending of its own.
    sLogSink(line.c_str());
  } else {
    std::fprintf(stderr, "%s\r\n", line.c_str());
  }
}

AlertRequest MakeRequest(const char* message, const char* detail, int kind, const char* helpTopic,
                         const char* button1, const char* button2, const char* button3, int timeoutSeconds) {
  AlertRequest request;
  request.message = message ? message : "";
  request.detail = detail ? detail : "";
  request.kind = kind;
  request.timeoutSeconds = timeoutSeconds;
  request.helpTopic = helpTopic ? helpTopic : "";
  // The marker is compared by address and must never be read as text. Null titles are skipped and
  // later ones move up: "Yes", null, "Cancel" gives two buttons, with Cancel as number 2.
  if (button1 != kDefaultButtons) {
    for (const char* title : {button1, button2, button3}) {
      if (title) request.buttons.emplace_back(title);
    }
  }
  return request;
}

void Localise(std::string& text) {
  if (sLocaliser && text.size() < 256) sLocaliser(text);
}

}  // namespace

const char* const kDefaultButtons = reinterpret_cast<const char*>(-1);
int AlertsOnScreen = 0;

BV_STARTUP_CODE void SetUILogSink(UILogSink sink) { sLogSink = sink; }
BV_STARTUP_CODE void SetAlertTextLocaliser(AlertTextLocaliser localiser) { sLocaliser = localiser; }
BV_STARTUP_CODE void SetErrorTextSource(ErrorTextSource source) { sErrorTextSource = source; }

int HeadlessUIPort::NextAnswer(int fallback) {
  if (mAnswers.empty()) return fallback;
  int answer = mAnswers.front();
  mAnswers.pop_front();
  return answer;
}

int HeadlessUIPort::Alert(const AlertRequest& request) {
  mAlerts.push_back(request);
  // DoAlert's "%s %s"; an alert without detail (ErrorAlert) logs its text alone.
  LogLine(request.detail.empty() ? request.message : request.message + " " + request.detail);
  return NextAnswer(0);
}

int HeadlessUIPort::Question(const std::string& text, const std::vector<std::string>& answers, int defaultAnswer) {
  int answer = NextAnswer(defaultAnswer);
  // Answers count from 1, so 2 of {"Restore", "Discard"} logs "Discard". A scripted number outside
  // the list is logged as a number and still returned unchanged.
  std::string chosen = answer >= 1 && answer <= int(answers.size()) ? answers[answer - 1] : std::to_string(answer);
  LogLine("[ALERT] " + text + " -> " + chosen);
  return answer;
}

void HeadlessUIPort::ProgressBegin(const std::string& title) {
  // A long run keeps the latest titles only.
  if (mProgresses.size() == kKeptProgressTitles) mProgresses.erase(mProgresses.begin());
  // An empty title is recorded here though it is not logged.
  mProgresses.push_back(title);
  if (!title.empty()) LogLine("[PROGRESS] " + title);
}
bool HeadlessUIPort::ProgressUpdate(int, const std::string&) { return true; }
void HeadlessUIPort::ProgressEnd() {}

bool HeadlessUIPort::KeyIsDown(int key) {
  return std::find(mKeysDown.begin(), mKeysDown.end(), key) != mKeysDown.end();
}

bool HeadlessUIPort::AskPassword(const PasswordRequest& request, PasswordAnswer& answer) {
  mPasswordRequests.push_back(request);
  LogLine("[ALERT] " + request.title + ": " + request.prompt);
  // Cleared first, so that Cancel leaves nothing of what the caller passed in.
  answer = PasswordAnswer();
  if (mPasswords.empty()) return false;
  answer = mPasswords.front();
  mPasswords.pop_front();
  return true;
}

void HeadlessUIPort::SetKeyDown(int key, bool down) {
  // Removing the key first keeps it in the list at most once, so one release undoes repeated
  // presses.
  std::erase(mKeysDown, key);
  if (down) mKeysDown.push_back(key);
}

void HeadlessUIPort::Reset() {
  mAnswers.clear();
  mAlerts.clear();
  mProgresses.clear();
  mKeysDown.clear();
  mPasswords.clear();
  mPasswordRequests.clear();
}

HeadlessUIPort& TheHeadlessUIPort() {
  static HeadlessUIPort port;
  return port;
}

UIPort& CurrentUIPort() { return sPort ? *sPort : TheHeadlessUIPort(); }

// The port is not owned: the caller keeps it alive until another one, or null, is set.
void SetUIPort(UIPort* port) { sPort = port; }

int RunAlertDialog(const char* message, const char* detail, int kind, const char* helpTopic, const char* button1,
                   const char* button2, const char* button3, int timeoutSeconds) {
  return CurrentUIPort().Alert(MakeRequest(message, detail, kind, helpTopic, button1, button2, button3, timeoutSeconds));
}

int DoAlert(const char* message, const char* detail, int kind, const char* helpTopic, const char* button1,
            const char* button2, const char* button3, int timeoutSeconds) {
  // The localiser edits in place, so it works on copies; the button titles pass through
  // unlocalised.
  std::string localMessage = message ? message : "";
  std::string localDetail = detail ? detail : "";
  Localise(localMessage);
  Localise(localDetail);
  return RunAlertDialog(localMessage.c_str(), localDetail.c_str(), kind, helpTopic, button1, button2, button3,
                        timeoutSeconds);
}

bool AskYesNo(const char* message, const char* detail, const char* helpTopic, const char* button1,
              const char* button2, int kind, int timeoutSeconds) {
  // Any answer but 1 counts as no, including the 0 the headless port gives when nothing is queued.
  return DoAlert(message, detail ? detail : "", kind, helpTopic, button1 ? button1 : "Yes", button2 ? button2 : "No",
                 nullptr, timeoutSeconds) == 1;
}

namespace {

// Cut to 255 bytes without splitting a UTF-8 sequence.
void CutTo255(std::string& text) {
  if (text.size() <= 255) return;
  // text[cut] is the first byte to go; while it is a continuation byte (10xxxxxx) the cut moves
  // back. With 254 letters and a two-byte character, byte 255 is a continuation and byte 254 a
  // lead byte, so 254 bytes stay.
  std::size_t cut = 255;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
}

std::string sLockHolder;

}  // namespace

void SetLockHolder(const std::string& name) { sLockHolder = name; }

const std::string& LockHolder() { return sLockHolder; }

std::string LockedRecordDetail(const std::string& detail) {
  std::string text = sLockHolder.empty() ? detail : detail + " (the user is " + sLockHolder + ")";
  CutTo255(text);
  return text;
}

int AlertLockedRecord(const char* message, const char* detail, int kind) {
  // The cut to 255 bytes keeps the detail below Localise's limit of 256, so DoAlert localises it
  // with the holder's name already in it.
  const std::string text = LockedRecordDetail(detail ? detail : "");
  return DoAlert(message, text.c_str(), kind, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

int ErrorAlert(int kind, int number) {
  std::string text = sErrorTextSource ? sErrorTextSource(number) : std::string();
  Localise(text);
  // Cut after localising, since the localiser may lengthen the text.
  CutTo255(text);
  AlertRequest request;
  request.message = text;
  request.kind = kind == 2 ? 0 : kind == 3 ? 2 : kind == 4 ? 1 : 3;
  return CurrentUIPort().Alert(request);
}

// Nothing lowers this increment at the end of a scope, as StAlertOnScreen does for its own;
// ResetUIPortState sets the count back to 0.
void EnterAlertState() { ++AlertsOnScreen; }

void ResetUIPortState() {
  // Call this with no StAlertOnScreen alive: its destructor would then take the count from 0 to
  // -1.
  AlertsOnScreen = 0;
  sLockHolder.clear();
  sPort = nullptr;
  TheHeadlessUIPort().Reset();
}
