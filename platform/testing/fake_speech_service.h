// Test support: a stand-in for the desktop's speech service on a Unix socket of a temporary
// folder, speaking its protocol (text commands ended by CR LF, replies with a code; a text
// to speak follows SPEAK and ends with a line holding a single "."). It keeps each text it
// is given, answers a text's number, and on request tells its client that a text has been
// spoken to the end. Clients find it through SPEECHD_ADDRESS (Address()). The server stops
// when the object goes.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace speech_test {

class FakeSpeechService {
 public:
  FakeSpeechService() {
    char pattern[] = "/tmp/speech-XXXXXX";
    mFolder = mkdtemp(pattern) ? pattern : "/tmp";
    mPath = mFolder + "/speechd.sock";
    mListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    mPath.copy(address.sun_path, sizeof address.sun_path - 1);
    bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(mListener, 8);
    mThread = std::thread([this] { Accept(); });
  }
  ~FakeSpeechService() {
    mStopping = true;
    shutdown(mListener, SHUT_RDWR);
    close(mListener);
    mThread.join();
    std::vector<std::thread> clients;
    {
      std::lock_guard lock(mMutex);
      for (const auto& [fd, message] : mLastMessage) shutdown(fd, SHUT_RDWR);
      for (int fd : mOpen) shutdown(fd, SHUT_RDWR);
      clients.swap(mClients);
    }
    for (std::thread& client : clients) client.join();
    std::filesystem::remove_all(mFolder);
  }

  // The value of SPEECHD_ADDRESS that leads a client here.
  std::string Address() const { return "unix_socket:" + mPath; }
  std::vector<std::string> Spoken() const {
    std::lock_guard lock(mMutex);
    return mSpoken;
  }
  int Cancels() const { return mCancels; }
  // Tells the clients that asked for it that their last text has been spoken.
  void FinishSpeaking() {
    std::lock_guard lock(mMutex);
    for (auto& [fd, message] : mLastMessage)
      Send(fd, "702-" + std::to_string(message) + "\r\n702-" + std::to_string(fd) + "\r\n702 END");
  }

 private:
  void Accept() {
    while (!mStopping) {
      const int fd = accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      std::lock_guard lock(mMutex);
      mOpen.push_back(fd);
      mClients.emplace_back([this, fd] { Serve(fd); });
    }
  }
  static void Send(int fd, const std::string& reply) {
    const std::string line = reply + "\r\n";
    (void)!write(fd, line.data(), line.size());
  }
  void Serve(int fd) {
    std::string buffer, text;
    bool receiving = false;
    char chunk[4096];
    for (;;) {
      const std::size_t end = buffer.find("\r\n");
      if (end == std::string::npos) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) break;
        buffer.append(chunk, std::size_t(got));
        continue;
      }
      const std::string line = buffer.substr(0, end);
      buffer.erase(0, end + 2);
      std::lock_guard lock(mMutex);
      if (receiving) {
        if (line == ".") {
          receiving = false;
          mSpoken.push_back(text);
          text.clear();
          mLastMessage.emplace_back(fd, ++mMessages);
          Send(fd, "225-" + std::to_string(mMessages) + "\r\n225 OK MESSAGE QUEUED");
        } else {
          if (!text.empty()) text += "\n";
          text += line.rfind("..", 0) == 0 ? line.substr(1) : line;
        }
        continue;
      }
      // Commands and their words are read without regard to case.
      std::string command = line;
      for (char& c : command) c = char(std::toupper(static_cast<unsigned char>(c)));
      if (command == "SPEAK") {
        receiving = true;
        Send(fd, "230 OK RECEIVING DATA");
      } else if (command.rfind("HISTORY GET CLIENT_ID", 0) == 0) {
        Send(fd, "240-" + std::to_string(fd) + "\r\n240 OK CLIENT ID SENT");
      } else if (command.rfind("CANCEL", 0) == 0 || command.rfind("STOP", 0) == 0) {
        ++mCancels;
        Send(fd, "210 OK CANCELLED");
      } else if (command == "QUIT") {
        Send(fd, "231 HAPPY HACKING");
        break;
      } else if (command.rfind("SET SELF CLIENT_NAME", 0) == 0) {
        Send(fd, "208 OK CLIENT NAME SET");
      } else if (command.rfind("SET SELF NOTIFICATION", 0) == 0) {
        Send(fd, "218 OK NOTIFICATION SET");
      } else {
        Send(fd, "200 OK");
      }
    }
    std::lock_guard lock(mMutex);
    std::erase_if(mLastMessage, [fd](const auto& last) { return last.first == fd; });
    std::erase(mOpen, fd);
    close(fd);
  }

  std::string mFolder, mPath;
  int mListener = -1;
  std::atomic<bool> mStopping{false};
  std::thread mThread;
  mutable std::mutex mMutex;
  std::vector<std::thread> mClients;
  std::vector<std::string> mSpoken;
  std::vector<std::pair<int, int>> mLastMessage;  // (connection, its text's number)
  std::vector<int> mOpen;
  int mMessages = 0;
  std::atomic<int> mCancels{0};
};

}  // namespace speech_test
