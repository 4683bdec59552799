#include "app/software_update.h"

#include <expat.h>
#include <strings.h>

#include <cctype>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "app/software_update_windows.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/service_addresses.h"
#include "documents/upgrade_on_open.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/external_process.h"
#include "platform/ui_port.h"
#include "server/connect_to_server.h"
#include "shell/evaluate_command.h"
#include "ui/framework/application.h"
#include "ui/framework/window.h"
#include "web/http_request.h"

namespace {

// The parts of a version: three numbers, the stage's rank and the build number.
struct VersionParts {
  long number[3] = {0, 0, 0};
  int stage = 4;  // final
  long build = 0;
};

VersionParts Parts(const std::string& text) {
  VersionParts parts;
  std::size_t at = 0;
  for (int i = 0; i < 3 && at < text.size(); ++i) {
    std::size_t used = 0;
    try {
      parts.number[i] = std::stol(text.substr(at), &used);
    } catch (...) {
      return parts;
    }
    at += used;
    if (at < text.size() && text[at] == '.') ++at;
    else break;
  }
  if (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]))) {
    static const std::string kStages = "dabf";
    const std::size_t stage = kStages.find(static_cast<char>(std::tolower(static_cast<unsigned char>(text[at]))));
    parts.stage = stage == std::string::npos ? 4 : static_cast<int>(stage);
    parts.build = std::atol(text.c_str() + at + 1);
  }
  return parts;
}

struct Reader {
  UpdateReply* reply;
  bool (*condition)(const std::string&);
  int skipDepth = 0;  // unfinished "if" elements inside a skipped region, its own included
};

void Start(void* data, const char* name, const char** attributes) {
  auto& reader = *static_cast<Reader*>(data);
  const std::string element = name;
  if (reader.skipDepth > 0) {
    if (element == "if") ++reader.skipDepth;
    return;
  }
  if (element == "software_update") return;
  if (element == "if") {
    Element region(name, attributes);
    if (!reader.condition || !reader.condition(region.attributes.Lookup("condition"))) reader.skipDepth = 1;
    return;
  }
  if (element == "newfile") {
    UpdateFile file;
    file.attributes = Element(name, attributes).attributes;
    const std::string download = file.Attribute("download");
    file.selected = download.empty() || download == "true";
    file.optional = download == "optional";
    reader.reply->files.push_back(file);
  } else {
    (element == "alert" ? reader.reply->alerts : reader.reply->others)
        .push_back({element, Element(name, attributes).attributes});
  }
}

void End(void* data, const char* name) {
  auto& reader = *static_cast<Reader*>(data);
  if (reader.skipDepth > 0 && std::string(name) == "if") --reader.skipDepth;
}

// A condition of the reply: an expression whose value is a number other than 0.
bool ConditionHolds(const std::string& expression) {
  const EvaluationReply reply = EvaluateForReply(expression);
  if (!reply.success) return false;
  char* end = nullptr;
  const double value = std::strtod(reply.text.c_str(), &end);
  return end != reply.text.c_str() && *end == '\0' && value != 0;
}

// The installed version of a file: the program's own for the program (an installer that
// replaces it, or its own path); nothing else is installed by the update.
void CheckInstalled(UpdateFile& file) {
  if (!file.selected) return;
  const std::string local = file.Attribute("local_path");
  file.installedVersion = file.Flag("replace_app") || (!local.empty() && local == ProgramPath()) ? kProgramVersion : "0";
  const std::string build = file.Attribute("build");
  file.upToDate = CompareVersions(file.installedVersion, file.Attribute("version")) >= 0 &&
                  (build.empty() || strcasecmp(build.c_str(), kClientBuild) <= 0);
  if (!file.upToDate)
    LogMessage("Server version / build = %s / %s\n  This version / build = %s / %s", file.Attribute("version").c_str(),
               build.c_str(), file.installedVersion.c_str(), kClientBuild);
}

// The last alert of the feed shown (its reason and explanation), shown once until an
// interactive check forgets it.
std::string sLastAlert;

// One "alert" of the feed; on its first button (OK, or the action button of a yes/no
// alert) its "open_url" is opened, else its "exec" expression evaluated.
void ShowAlert(const ReplyElement& alert) {
  const std::string reason = alert.attributes.Lookup("reason").substr(0, 254);
  const std::string explanation = alert.attributes.Lookup("explanation").substr(0, 254);
  const std::string shown = reason + '\0' + explanation;
  if (shown == sLastAlert) return;
  sLastAlert = shown;
  const bool yesNo = alert.attributes.Lookup("yesno") == "true";
  const std::string action = alert.attributes.Lookup("actionbutton");
  const int answer = DoAlert(reason.c_str(), explanation.c_str(), 1, nullptr, yesNo ? action.c_str() : kDefaultButtons,
                             yesNo ? "Cancel" : nullptr, nullptr, 0);
  if (answer != 1) return;
  const std::string link = alert.attributes.Lookup("open_url");
  const std::string exec = alert.attributes.Lookup("exec");
  if (!link.empty()) OpenWithDesktop(link);
  else if (!exec.empty()) EvaluateForReply(exec);
}

// The alerts of one phase ("pre", or any other for the install phase); none when quiet.
void ShowAlerts(const std::vector<ReplyElement>& alerts, bool prePhase, bool quiet) {
  if (quiet) return;
  for (const ReplyElement& alert : alerts)
    if ((alert.attributes.Lookup("phase") == "pre") == prePhase) ShowAlert(alert);
}

bool ShiftHeld() { return !HeadlessFlag && CurrentUIPort().KeyIsDown(kKeyShift); }

// Hands the new version to the package manager, or says where it is.
void Install(const UpdateFile& file) {
  std::string where = file.Attribute("path_on_server");
  if (!InstalledFromPackage()) {
    const std::string detail = "This copy of Brantovale was not installed from a package. Version " +
                               file.Attribute("version") + " can be had from " + where + ".";
    DoAlert("Where the new version is", detail.c_str(), 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    if (!where.empty()) OpenWithDesktop(where);
    return;
  }
  std::string package;
  const int code = DownloadURLToTempFile(where, package, false);
  if (code != 0) {
    const std::string detail = "Error " + std::to_string(code) + " downloading " + where + ".";
    DoAlert("Error downloading update", detail.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return;
  }
  const std::string path = (std::filesystem::temp_directory_path() / "brantovale-update.deb").string();
  std::ofstream(path, std::ios::binary) << package;
  if (!LaunchProgram({"pkexec", "apt-get", "install", "--yes", path}))
    DoAlert("The package manager could not be started", path.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

}  // namespace

std::string ProgramPath() {
  std::error_code error;
  return (std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "brantovale").string();
}

int CompareVersions(const std::string& a, const std::string& b) {
  const VersionParts x = Parts(a), y = Parts(b);
  for (int i = 0; i < 3; ++i)
    if (x.number[i] != y.number[i]) return x.number[i] < y.number[i] ? -1 : 1;
  if (x.stage != y.stage) return x.stage < y.stage ? -1 : 1;
  if (x.build != y.build) return x.build < y.build ? -1 : 1;
  return 0;
}

std::string UpdateFile::Attribute(const char* name) const { return attributes.Lookup(name); }

bool ReadUpdateReply(const std::string& xml, UpdateReply& reply, bool (*condition)(const std::string&)) {
  XML_Parser parser = XML_ParserCreate("UTF-8");
  if (!parser) return false;
  Reader reader{&reply, condition};
  XML_SetUserData(parser, &reader);
  XML_SetElementHandler(parser, Start, End);
  const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok;
}

namespace {

bool sRequest64Bit = true;
const ProcessStateReset kResetRunState([] { sRequest64Bit = true; });

}  // namespace

bool Request64BitInstaller() { return sRequest64Bit; }
void SetRequest64BitInstaller(bool on) { sRequest64Bit = on; }

std::string UpdateRequestURL(const std::string& feed, bool silent) {
  std::string url = feed + (feed.find('?') == std::string::npos ? "?" : "&") + "vers=" + kProgramVersion +
                    "&plat=" + (sRequest64Bit ? "linux" : "linux32") + "&proc=x86_64&os_ver=debian&release=0" +
                    (silent ? "&silent=true" : "") + "&build=" + kClientBuild;
  if (!silent && gRequestBetaUpdates) url += "&request_beta=1";
  return url;
}

bool InstalledFromPackage() {
  std::ifstream list("/var/lib/dpkg/info/brantovale.list");
  const std::string program = ProgramPath();
  for (std::string line; std::getline(list, line);)
    if (line == program) return true;
  return false;
}

namespace {

std::atomic<bool> sFetchRunning{false};
// The date parser's style of a date written with slashes, day first ("31/12/2026").
constexpr std::int32_t kSlashedDateStyle = 3;

// A reply of the silent check, read once the program is free of modal windows.
class CFetchedUpdateChore : public CChore {
 public:
  explicit CFetchedUpdateChore(std::string reply) : mReply(std::move(reply)) {}
  bool IsReady() override { return !gModalRunning; }
  void Perform() override { ProcessUpdateReply(mReply, true); }

 private:
  std::string mReply;
};

}  // namespace

void TakeMessageOfTheDay(std::vector<ReplyElement>& others, PreferencesBlock& prefs, Date1904 now) {
  prefs.SetText(PreferenceOffset("motm"), kMotdTextSize, "");
  prefs.SetText(PreferenceOffset("motl"), kMotdTextSize, "");
  for (auto element = others.begin(); element != others.end();) {
    if (element->name != "motd") {
      ++element;
      continue;
    }
    Str255 text;
    StringToPStr(element->attributes.Lookup("date").substr(0, 255), text);
    const Date1904 date = ParseDateByFormat(kSlashedDateStyle, text);
    prefs.SetLong(PreferenceOffset("motd"), static_cast<std::int32_t>(date));
    const bool old = static_cast<std::int64_t>(now) >= static_cast<std::int64_t>(date) + 7 * 86400;
    prefs.SetText(PreferenceOffset("motm"), kMotdTextSize, old ? "" : element->attributes.Lookup("message").substr(0, 255));
    prefs.SetText(PreferenceOffset("motl"), kMotdTextSize, old ? "" : element->attributes.Lookup("link").substr(0, 255));
    element = others.erase(element);
  }
}

namespace {

// A reply read as the check of that kind: quiet (the automatic one's), with Shift mode
// (files already installed offered again) and whether it shows the errors of its reading.
void ProcessReply(const std::string& body, bool quiet, bool shiftMode, bool reportErrors) {
  UpdateReply reply;
  if (!ReadUpdateReply(body, reply, &ConditionHolds)) {
    std::string answer;
    DownloadURLToTempFile(ParseErrorReportAddress() + "?vers=" + kProgramVersion, answer, !reportErrors);
    if (reportErrors)
      DoAlert("There is a problem with the Software Updates Service",
              answer.find("error_logged") != std::string::npos
                  ? "The problem has been logged - please try again later."
                  : ("The problem could not be logged - please let us know by email (" + SupportEmailAddress() + ").").c_str(),
              0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return;
  }
  if (gGlobal) {
    PreferencesBlock prefs = PreferencesOf(*gGlobal);
    TakeMessageOfTheDay(reply.others, prefs, DateTimeNow());
  }
  const bool automaticOn = gGlobal && PreferencesOf(*gGlobal).Boolean(PreferenceOffset("swAu"));
  ShowAlerts(reply.alerts, true, quiet && !automaticOn);
  // Files already installed stay, offered as optional ones, in Shift mode or with Shift
  // held now.
  const bool offerInstalled = shiftMode || ShiftHeld();
  std::vector<UpdateFile> files;
  for (UpdateFile& file : reply.files) {
    CheckInstalled(file);
    if (!file.upToDate) {
      files.push_back(file);
    } else if (offerInstalled) {
      file.optional = true;
      files.push_back(file);
    }
  }
  std::size_t optional = 0;
  for (const UpdateFile& file : files) optional += file.optional ? 1 : 0;
  const bool nothingElse = reply.alerts.empty() && reply.others.empty();
  if ((offerInstalled ? files.empty() : files.size() == optional) && nothingElse) {
    if (!quiet && reportErrors) DoAlert("Brantovale is up to date", "", 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return;
  }
  // What is offered: the files to install, and in Shift mode those installed already.
  std::vector<UpdateFile> offered;
  for (const UpdateFile& file : files)
    if (!file.optional || offerInstalled) offered.push_back(file);
  bool install = false;
  if (offered.size() > optional || (offerInstalled && optional > 0)) {
    // A file with release notes is offered alone in the single-update window, else all in
    // the update list window, where the user ticks what to install.
    const auto noted = std::find_if(offered.begin(), offered.end(),
                                    [](const UpdateFile& file) { return !file.Attribute("changelog").empty(); });
    if (noted != offered.end()) {
      const UpdateFile file = *noted;
      offered.assign(1, file);
      install = RunSingleUpdateWindow(file);
    } else {
      install = RunUpdateListWindow(offered);
    }
  }
  ShowAlerts(reply.alerts, false, false);
  if (install)
    for (const UpdateFile& file : offered)
      if (file.selected) Install(file);
}

bool sCheckRunning = false;

}  // namespace

void ProcessUpdateReply(const std::string& body, bool quiet) {
  if (sCheckRunning) return;
  sCheckRunning = true;
  ProcessReply(body, quiet, false, false);
  sCheckRunning = false;
}

void CheckForUpdates() {
  if (sCheckRunning) return;
  sCheckRunning = true;
  struct Done {
    ~Done() { sCheckRunning = false; }
  } done;
  sLastAlert.clear();
  bool shiftMode = ShiftHeld(), shiftAtCheck = false;
  if (!RunSoftwareUpdateSetup(shiftAtCheck)) return;
  shiftMode = shiftMode || shiftAtCheck;
  if (ServerLogInIsRecent() &&
      DoAlert("Internet Software Update not recommended for Vaulthaven clients",
              "You have recently connected to a Vaulthaven server. Updating using Internet Software Update may prevent "
              "you from connecting to your Vaulthaven server",
              1, nullptr, "Do it anyway", "Cancel", nullptr, 0) != 1)
    return;
  std::string body;
  const int code = DownloadURLToTempFile(UpdateRequestURL(UpdateFeedAddress()), body, false);
  if (code != 0 || body.size() < 5 || body.rfind("<?xml", 0) != 0) {
    const std::string detail =
        "Please check your internet settings or try again later. \r(result code = " + std::to_string(code) + ")";
    DoAlert("Could not contact Software Updates Server", detail.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return;
  }
  ProcessReply(body, false, shiftMode, true);
}

void StartAutomaticUpdateCheck() {
  if (!gGlobal || !gApplication) return;
  static bool ran = false;
  if (ran) return;
  ran = true;
  PreferencesBlock prefs = PreferencesOf(*gGlobal);
  if (!prefs.Boolean(PreferenceOffset("swAu"))) return;
  const Date1904 today = DateToday();
  if (today < static_cast<Date1904>(static_cast<std::uint32_t>(prefs.Long(PreferenceOffset("swNe"))))) return;
  // A recent client of a server updates from it: the news feed alone is read, for its
  // message of the day, and the schedule stays as it is.
  const bool newsOnly = ServerLogInIsRecent();
  if (!newsOnly) {
    std::uint8_t days = prefs.Byte(PreferenceOffset("swDa"));
    if (days == 0 || days > 127) days = 1;
    prefs.SetLong(PreferenceOffset("swNe"), static_cast<std::int32_t>(today + static_cast<Date1904>(days) * 86400));
  }
  if (sFetchRunning.exchange(true)) return;
  const std::string url = newsOnly ? NewsFeedAddress() : UpdateRequestURL(UpdateFeedAddress(), true);
  const char* failure = newsOnly ? "[ERROR] news feed fetch failed" : "[ERROR] silent software update check failed";
  CApplication* application = gApplication;
  std::thread([url, failure, application] {
    std::string body;
    const int code = DownloadURLToTempFile(url, body, true);
    if (code != 0 || body.size() < 5 || body.rfind("<?xml", 0) != 0) LogMessage("%s", failure);
    else application->PostChore(new CFetchedUpdateChore(body));
    sFetchRunning = false;
  }).detach();
}
