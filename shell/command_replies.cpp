#include "shell/command_replies.h"

#include <cstring>
#include <mutex>

#include "foundation/last_message.h"
#include "foundation/log.h"

namespace {

constexpr std::size_t kLongestEscapedResult = 100;  // longer results go into CDATA

// LastLogMessage and the log callback that was installed before the replies'.
std::string sLastLogMessage;
MessageCallbackProc sPreviousCallback = nullptr;

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Runs inside LogLock. Error lines arrive without their level word, the others whole.
void RememberLogMessage(bool isError, const char* text) {
  if (isError) {
    sLastLogMessage = text;
  } else if (StartsWith(text, "[FAIL] ") || StartsWith(text, "[INFO] ")) {
    sLastLogMessage = text + 7;
  }
  if (sPreviousCallback) sPreviousCallback(isError, text);
}

bool EndsWith(const std::string& text, const char* ending) {
  const std::size_t n = std::strlen(ending);
  return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

}  // namespace

ReplyForm ReplyFormFor(bool xmlReplyFlag, bool headerReplyFlag) {
  if (xmlReplyFlag) return ReplyForm::kXML;
  return headerReplyFlag ? ReplyForm::kHeader : ReplyForm::kPlain;
}

const char* MimeTypeForPath(const std::string& path) {
  if (EndsWith(path, ".pdf")) return "application/pdf";
  if (EndsWith(path, ".html")) return "text/html";
  if (EndsWith(path, ".xml")) return "text/xml";
  if (EndsWith(path, ".jpg")) return "image/jpeg";
  if (EndsWith(path, ".png")) return "image/png";
  return "text/plain";
}

CommandReplies::CommandReplies(ReplyForm form, std::FILE* out, std::FILE* err)
    : mForm(form), mOut(out), mErr(err), mXML(nullptr, true, true, true) {
  mXML.capture = &mXMLBytes;
  std::lock_guard guard(LogLock);
  sLastLogMessage.clear();
  sPreviousCallback = InstallMessageCallback(RememberLogMessage);
}

CommandReplies::~CommandReplies() {
  std::lock_guard guard(LogLock);
  InstallMessageCallback(sPreviousCallback);
  sPreviousCallback = nullptr;
}

std::string CommandReplies::LastLogMessage() const {
  std::lock_guard guard(LogLock);
  return sLastLogMessage;
}

void CommandReplies::ForgetLastLogMessage() {
  std::lock_guard guard(LogLock);
  sLastLogMessage.clear();
  ForgetLastMessage();
}

void CommandReplies::WriteRawError(const std::string& text) { Emit(mErr, text); }

void CommandReplies::Emit(std::FILE* stream, const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fflush(stream);
}

void CommandReplies::WriteRaw(const std::string& text) { Emit(mOut, text); }

void CommandReplies::FlushXML() {
  Emit(mOut, mXMLBytes);
  mXMLBytes.clear();
}

void CommandReplies::StartXMLCommand(const std::string& commandName) {
  if (!mCommandStreamOpen) {
    mXML.StartElement("commandstream");
    mCommandStreamOpen = true;
  }
  if (!commandName.empty()) mXML.attributes.Add(std::string("name"), commandName);
  mXML.StartElement("command");
}

void CommandReplies::Reply(const std::string& commandName, bool success, const std::string& error,
                           const std::string& result) {
  const std::string diagnostic = LastLogMessage();
  switch (mForm) {
    case ReplyForm::kXML:
      StartXMLCommand(commandName);
      if (success) {
        mXML.WriteString("status", "OK");
        if (result.size() <= kLongestEscapedResult) {
          mXML.WriteString("result", result.c_str());
        } else {
          mXML.WriteCDATA("result", result.data(), std::int32_t(result.size()));
        }
      } else {
        mXML.WriteString("status", "Fail");
        mXML.WriteString("error", error.c_str());
        if (!diagnostic.empty()) mXML.WriteString("diagnostic", diagnostic.c_str());
      }
      mXML.EndElement("command");
      FlushXML();
      break;
    case ReplyForm::kHeader: {
      std::string block;
      if (success) {
        block = "Status: OK\r\n";
        block += result.empty() ? "\r\n" : "Content-Length: " + std::to_string(result.size()) + "\r\n\r\n" + result;
      } else {
        block = "Status: Fail\r\nError: " + error + "\r\n";
        block += diagnostic.empty() ? "\r\n" : "Diagnostic: " + diagnostic + "\r\n\r\n";
      }
      Emit(mOut, block);
      break;
    }
    case ReplyForm::kPlain:
      if (!success) {
        Emit(mErr, "[FAIL] " + error + "\n");
      } else if (!result.empty()) {
        Emit(mOut, result + "\n");
      }
      break;
  }
  ForgetLastLogMessage();
}

void CommandReplies::ReplyWithFile(const std::string& commandName, const std::string& path) {
  switch (mForm) {
    case ReplyForm::kXML:
      StartXMLCommand(commandName);
      if (!path.empty()) {
        mXML.WriteString("status", "OK");
        mXML.WriteString("result", "");
        mXML.WriteString("output", path.c_str());
        mXML.WriteString("mimetype", MimeTypeForPath(path));
      }
      mXML.EndElement("command");
      FlushXML();
      break;
    case ReplyForm::kHeader:
      Emit(mOut, path.empty() ? std::string("Status: OK\r\n\r\n")
                              : "Status: OK\r\nContent-Length: " + std::to_string(path.size()) + "\r\n\r\n" + path);
      break;
    case ReplyForm::kPlain:
      if (!path.empty()) Emit(mOut, path + "\n");
      break;
  }
  ForgetLastLogMessage();
}

void CommandReplies::CloseCommandStream() {
  if (!mCommandStreamOpen) return;
  mXML.EndElement("commandstream");
  FlushXML();
  mCommandStreamOpen = false;
}
