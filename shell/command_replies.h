// The replies of the command stream in its three forms: plain text (results on standard
// output, failures on standard error), one XML "commandstream" document, or
// "Status:"/"Content-Length:" header blocks. Every reply is flushed as soon as it is
// written, so that a client reading a pipe sees it before sending the next command.
#pragma once

#include <cstdio>
#include <string>

#include "storage/xml_writer.h"

// Which of the three forms; XML wins when both flags are set.
enum class ReplyForm { kPlain, kXML, kHeader };
ReplyForm ReplyFormFor(bool xmlReplyFlag, bool headerReplyFlag);

// Writes replies to two streams (standard output and standard error in a run; files in
// tests) and keeps LastLogMessage, the diagnostic of the next failure: while it exists it
// watches every levelled log line ("[ERROR] ", "[FAIL] ", "[INFO] ") through the log's
// message callback, passing each line on to the callback installed before it. One per
// process at a time; main thread.
class CommandReplies {
 public:
  CommandReplies(ReplyForm form, std::FILE* out, std::FILE* err);
  ~CommandReplies();
  CommandReplies(const CommandReplies&) = delete;
  CommandReplies& operator=(const CommandReplies&) = delete;

  // The reply of one command named commandName (the XML "name" attribute; none when
  // empty): on success the result (possibly empty), on failure the error text.
  void Reply(const std::string& commandName, bool success, const std::string& error, const std::string& result);
  // The success reply of a command whose answer is a file path (with its MIME type in the
  // XML form).
  void ReplyWithFile(const std::string& commandName, const std::string& path);
  // Ends the XML root element when it was started (at the end of a run).
  void CloseCommandStream();

  // Writes text to the output stream as it is (the manual page) and flushes.
  void WriteRaw(const std::string& text);
  // Writes text to the error stream as it is and flushes.
  void WriteRawError(const std::string& text);

  ReplyForm Form() const { return mForm; }
  bool CommandStreamOpen() const { return mCommandStreamOpen; }
  // The diagnostic kept for the next reply.
  std::string LastLogMessage() const;
  // Forgets it: a command starts with none, so that a message logged by an earlier command
  // that answered nothing is not taken for its diagnostic.
  void ForgetLastLogMessage();

 private:
  // The XML declaration and root once, then the start line of "command".
  void StartXMLCommand(const std::string& commandName);
  // Writes what the XML writer gathered and flushes.
  void FlushXML();
  // Writes bytes to a stream and flushes it.
  static void Emit(std::FILE* stream, const std::string& bytes);

  ReplyForm mForm;
  std::FILE* mOut;
  std::FILE* mErr;
  XMLWriter mXML;
  std::string mXMLBytes;  // the XML writer's output, written out at the end of each reply
  bool mCommandStreamOpen = false;
};

// The MIME type of a file reply by the path's ending (case-sensitive).
const char* MimeTypeForPath(const std::string& path);
