// The backup of a server document: the server makes it and the program downloads it into
// the file the user named (op 74, in chunks, with a Cancel button).
//
// | op  | parameters                                                | reply                              |
// |-----|-----------------------------------------------------------|------------------------------------|
// | 113 | #withPlugins, #withPics                                   | (starts the backup)                |
// | 114 | wait = 1 (one in every five 70 ms passes)                 | done, ok, backed_up_to (hex),      |
// |     |                                                           | backup_size, #oversize             |
// | 64  | what = "try_save", #forceBackup = 1, #withPlugins,        | as 114 (servers before 8.1.8b27,   |
// |     | #withPics                                                 | on the worker thread)              |
//
// Main thread.
#pragma once

#include <string>

// The server's answer about a backup it made.
struct ServerBackupResult {
  bool made = false;      // "ok" not 0
  std::string path;       // "backed_up_to": the backup on the server; empty when none
  std::int64_t size = 0;  // "backup_size"
  bool oversize = false;  // "#oversize": made, but too large to download
};

// Has the server back up its document, with the custom plug-ins and the attachments when
// asked; the progress window shows meanwhile. Raises the request's Exception.
ServerBackupResult MakeServerBackup(bool withPlugins, bool withPictures);

// The whole command's server part: the backup made, the document's last-backup date set
// when the server made one, then the backup downloaded into destination. The failures
// are alerted ("Could not Save", "Could not get Backup file", "Backup too large to
// download"); a download that stops early (Cancel, a server error) leaves no file and
// is told. True when the whole backup is in destination.
bool BackupServerDocument(const std::string& destination, bool withPlugins, bool withPictures);
