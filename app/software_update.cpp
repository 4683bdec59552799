#include "app/software_update.h"

#include <expat.h>
#include <strings.h>

#include <cctype>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "documents/service_addresses.h"
#include "app/software_update_windows.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/upgrade_on_open.h"
#include "foundation/dates.h"
#include "foundation/log.h"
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

std::string ProgramPath() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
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

void ShowAlerts(const std::vector<ReplyElement>& alerts, bool prePhase) {
  for (const ReplyElement& alert : alerts) {
    if ((alert.attributes.Lookup("phase") == "pre") != prePhase) continue;
    const std::string reason = alert.attributes.Lookup("reason").substr(0, 254);
    const std::string explanation = alert.attributes.Lookup("explanation").substr(0, 254);
    const bool yesNo = alert.attributes.Lookup("yesno") == "true";
    const std::string action = alert.attributes.Lookup("actionbutton");
    const int answer = DoAlert(reason.c_str(), explanation.c_str(), 1, nullptr, yesNo ? action.c_str() : kDefaultButtons,
                               yesNo ? "Cancel" : nullptr, nullptr, 0);
    const std::string link = alert.attributes.Lookup("open_url");
    if (answer == 1 && !link.empty()) OpenWithDesktop(link);
  }
}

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

std::string UpdateRequestURL(const std::string& feed) {
  return feed + (feed.find('?') == std::string::npos ? "?" : "&") + "vers=" + kProgramVersion +
         "&plat=linux&proc=x86_64&os_ver=debian&release=0&build=" + kClientBuild;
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

// A reply of the silent check, read once the program is free of modal windows.
class CFetchedUpdateChore : public CChore {
 public:
  explicit CFetchedUpdateChore(std::string reply) : mReply(std::move(reply)) {}
  bool IsReady() override { return !gModalRunning; }
  void Perform() override { ProcessUpdateReply(mReply, true); }

 private:
  std::string mReply;
};

std::size_t PreferenceOffset(const char (&key)[5]) {
  const PrefKeyInfo* info = FindPrefKey(MakeFourCharCode(key));
  return info ? std::size_t(info->offset) : 0;
}

}  // namespace

void ProcessUpdateReply(const std::string& body, bool quiet) {
  UpdateReply reply;
  if (!ReadUpdateReply(body, reply, &ConditionHolds)) {
    if (!quiet)
      DoAlert("There is a problem with the Software Updates Service",
              "The update feed's reply could not be read. Please try again later.", 0, nullptr, kDefaultButtons,
              nullptr, nullptr, 0);
    return;
  }
  ShowAlerts(reply.alerts, true);
  std::vector<UpdateFile> offered;
  for (UpdateFile& file : reply.files) {
    CheckInstalled(file);
    if (!file.upToDate && !file.optional) offered.push_back(file);
  }
  if (offered.empty()) {
    if (!quiet && reply.alerts.empty())
      DoAlert("Brantovale is up to date", "", 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    ShowAlerts(reply.alerts, false);
    return;
  }
  // A file with release notes is offered alone in the single-update window, else all in
  // the update list window, where the user ticks what to install.
  for (const UpdateFile& file : offered)
    if (!file.Attribute("changelog").empty()) {
      if (RunSingleUpdateWindow(file)) Install(file);
      return ShowAlerts(reply.alerts, false);
    }
  if (RunUpdateListWindow(offered))
    for (const UpdateFile& file : offered)
      if (file.selected) Install(file);
  ShowAlerts(reply.alerts, false);
}

void CheckForUpdates() {
  if (!RunSoftwareUpdateSetup()) return;
  std::string body;
  const int code = DownloadURLToTempFile(UpdateRequestURL(UpdateFeedAddress()), body, false);
  if (code != 0 || body.size() < 5 || body.rfind("<?xml", 0) != 0) {
    const std::string detail =
        "Please check your internet settings or try again later. \r(result code = " + std::to_string(code) + ")";
    DoAlert("Could not contact Software Updates Server", detail.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return;
  }
  ProcessUpdateReply(body, false);
}

void StartAutomaticUpdateCheck() {
  if (!gGlobal || !gApplication) return;
  PreferencesBlock prefs = PreferencesOf(*gGlobal);
  if (!prefs.Boolean(PreferenceOffset("swAu"))) return;
  const Date1904 today = DateToday();
  if (today < static_cast<Date1904>(static_cast<std::uint32_t>(prefs.Long(PreferenceOffset("swNe"))))) return;
  std::uint8_t days = prefs.Byte(PreferenceOffset("swDa"));
  if (days == 0 || days > 127) days = 1;
  prefs.SetLong(PreferenceOffset("swNe"), static_cast<std::int32_t>(today + static_cast<Date1904>(days) * 86400));
  if (sFetchRunning.exchange(true)) return;
  const std::string url = UpdateRequestURL(UpdateFeedAddress()) + "&silent=true";
  CApplication* application = gApplication;
  std::thread([url, application] {
    std::string body;
    const int code = DownloadURLToTempFile(url, body, true);
    if (code != 0 || body.size() < 5 || body.rfind("<?xml", 0) != 0) LogMessage("[ERROR] silent software update check failed");
    else application->PostChore(new CFetchedUpdateChore(body));
    sFetchRunning = false;
  }).detach();
}
