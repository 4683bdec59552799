// The document, connection and run commands of the command stream.
#include "shell/document_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/request_delay.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/tsv_table.h"
#include "scriptide/windows/form_file.h"
#include "server/client_connection.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "shell/command_line_app.h"
#include "shell/command_stream.h"
#include "shell/data/manual_page_table.h"
#include "shell/program_version.h"
#include "storage/file_spec.h"
#include "storage/file_types.h"
#include "storage/release_thread.h"

using shell_data::kManualPageTable;


namespace {

const ProcessStateReset kResetRequestDelay([] { DelayRequests(0); });

// The connection error that is worth trying again, twice at most.
constexpr char kRetriedError[] = "SSL_ERROR_SYSCALL in Receive";

void SetRequestDelay(const AssociativeList& parameters) {
  if (parameters.Contains("nice")) DelayRequests(DecimalParameter(parameters, "nice"));
}

bool IsRetriedError(const std::string& message) {
  return message.compare(0, sizeof kRetriedError - 1, kRetriedError) == 0;
}

}  // namespace

std::string ManualPageText() {
  std::string page;
  const std::size_t text = kManualPageTable.Column("text");
  for (std::size_t row = 0; row < kManualPageTable.rows; ++row) {
    page += kManualPageTable.Cell(row, text);
    page += '\n';
  }
  return page;
}

bool CShellApp::CommandOpen(const AssociativeList& parameters) {
  const std::string file = parameters.Lookup("file");
  if (file.empty()) {
    Reply(false, "'file' parameter missing or empty", "");
  } else if (file.find("brantovale://") != std::string::npos) {
    ServerUserName = parameters.Lookup("user");
    ServerPassword = parameters.Lookup("pass");
    DocumentUserName = parameters.Lookup("docuser");
    DocumentPassword = parameters.Lookup("docpass");
    SetRequestDelay(parameters);
    std::int16_t result = OpenURL(file);
    if (result != 0) {
      LogMessage("[ERROR] Connecting to the database failed (%d)", int(result));
      for (const char* retry : {"[ERROR] %s, retrying once...", "[ERROR] %s, retrying twice..."}) {
        if (!IsRetriedError(lastConnectError)) break;
        LogMessage(retry, lastConnectError.c_str());
        if (OpenURL(file) == 0) break;
      }
    }
    if (DocumentIsOpen()) {
      ReplySucceeded("Connection succeeded");
    } else {
      Reply(false, lastConnectError, "");
    }
  } else if (const std::size_t dot = file.rfind('.');
             dot != std::string::npos && FileTypeFromExtension(file.substr(dot + 1)) == MakeFourCharCode("Form")) {
    // A window layout is not opened but logged, header and items.
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::string> lines =
        FormDumpLines(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    for (const std::string& line : lines) LogMessage("%s", line.c_str());
    if (lines.empty()) Reply(false, "not a window layout", "");
    else ReplySucceeded("Window layout logged");
  } else {
    const std::string login = parameters.Lookup("login");
    if (!login.empty()) {
      options.LoginText = login;
      options.hasLoginText = true;
    } else if (parameters.Contains("user")) {
      ServerUserName = parameters.Lookup("user");
      ServerPassword = parameters.Lookup("pass");
    }
    CFileSpec spec;
    // A current document (its extension may be left off), or an older one to convert.
    const bool found = spec.SetPath(file.c_str()) && (spec.Exists(MakeFourCharCode("BVD8")) ||
                                                       (spec.Exists(0) && CanOpenFileType(spec.GetFileType())));
    if (found) {
      OpenDocument(file);
      ReplyOpened();
    } else {
      Reply(false, "File not found", "");
    }
    options.LoginText.assign(options.LoginText.size(), '\0');
    options.LoginText.clear();
    options.hasLoginText = false;
  }
  if (DocumentIsOpen() || !IsTrueSwitch(parameters, "exit_on_fail")) return true;
  mExitStatus = 1;
  return false;
}

bool CShellApp::CommandClose(const AssociativeList&) {
  // A copy that could not be put back over the document is a failed close even though the
  // document is no longer open (its work is kept in a recovered file beside it).
  const bool closed = CloseDocument(false);
  if (!closed || DocumentIsOpen()) {
    Reply(false, "Close failed", "");
  } else {
    ReplySucceeded("Close succeeded");
  }
  return true;
}

bool CShellApp::CommandReconnect(const AssociativeList& parameters) {
  SetRequestDelay(parameters);
  if (gServerConnection) {
    // A keep-alive tests the link (and repairs it when it can); a link that stays broken
    // is closed and the URL opened again with the same log-in texts.
    bool alive = true;
    try {
      ServerOperation keepAlive(kServerOpKeepAlive);
      keepAlive.DoRequest();
    } catch (const std::exception& e) {
      LogMessage("[ERROR] %s", e.what());
      alive = false;
    }
    if (!alive) {
      const std::string texts[] = {ServerUserName, ServerPassword, DocumentUserName, DocumentPassword};
      CloseDocument(false);
      DestroyServerConnection();
      ServerUserName = texts[0];
      ServerPassword = texts[1];
      DocumentUserName = texts[2];
      DocumentPassword = texts[3];
      OpenURL(parameters.Lookup("url"));
    }
  }
  if (gServerConnection) {
    Reply(true, "", "Connection Valid");
  } else {
    Reply(false, "Connection Invalid", "");
  }
  return true;
}

bool CShellApp::CommandQuit(const AssociativeList&) {
  if (mEndsProcess) NoteProcessEnding();  // the loop ends after this command
  CloseDocument(true);
  return false;
}

bool CShellApp::CommandVersion(const AssociativeList&) {
  Reply(true, "", ProgramVersionNumber());
  return true;
}

bool CShellApp::CommandQuiet(const AssociativeList&) {
  SetQuietFlag(true);
  Reply(true, "", "OK");
  return true;
}

bool CShellApp::CommandHelp(const AssociativeList&) {
  Replies().WriteRaw(ManualPageText());
  return true;
}

bool CShellApp::CommandLock(const AssociativeList& parameters) {
  const std::string path = parameters.Lookup("file");
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fd < 0 || fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    LogMessage("Got error %d opening %s", errno, path.c_str());
    if (fd >= 0) ::close(fd);
    Reply(false, "Lock failed", "");
    return true;
  }
  LogMessage("Holding %s open", path.c_str());
  LogMessage("Press a key to close");
  // The reply comes while the file is held, so that a client knows when to send the key.
  ReplySucceeded("Holding " + path + " open");
  // The key comes from the command input: the console of an interactive run.
  std::fgetc(Input());
  ::close(fd);
  return true;
}
