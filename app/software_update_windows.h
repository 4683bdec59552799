// The software update's windows: the setup window (FORM 13974 F_SWUPREF: whether to check
// now, and the automatic schedule), the update list window and the single-update window (FORM 3017 F_SWUPDATE_8:
// the new version's name and description, its release notes in a web view, Install or
// Cancel). Modal; main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/form.h"

struct UpdateFile;

constexpr std::int16_t kSoftwareUpdateSetupForm = 13974;
constexpr std::int16_t kSingleUpdateForm = 3017;

class CSoftwareUpdateSetup : public CForm {
 public:
  enum : std::int16_t { B_CLOSE = 1, B_CHECK, T_EXPLAIN, C_AUTO, T_NEXT, T_FIRST, M_DAYS, C_64 = 11, C_TEST };
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  // Check Now: Shift held as it is chosen offers the files installed already.
  void Accept() override;

 private:
  // The 64-bit box turned off asks first whether to go to a 32-bit installation.
  void Hit64BitBox();
};

class CUpdateFileListPane;

// The update list window (FORM 9839 F_SWUPDATE): the files offered, each ticked to be
// installed or not, the selected one's description below; Install is there while any file
// is ticked.
class CSoftwareUpdateForm : public CForm {
 public:
  enum : std::int16_t { T_HEAD = 1, B_CANCEL, B_INSTALL, L_FILES, X_DETAILS, T_DETAILS, C_OPT = 10 };
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;

 private:
  std::vector<UpdateFile>* mFiles = nullptr;
  CUpdateFileListPane* mList = nullptr;
};

class CSoftwareUpdateForm8 : public CForm {
 public:
  enum : std::int16_t { T_HEAD = 1, B_CANCEL, B_INSTALL, L_ICON, W_NOTES, T_NOTES, T_DESCRIPTION };
  bool Before(void* parameter) override;
};

// The setup window; true when the user chose Check Now, shiftHeld whether Shift was held
// as they did.
bool RunSoftwareUpdateSetup(bool& shiftHeld);
// The update list window on the files (their marks as the user leaves them); true for Install.
bool RunUpdateListWindow(std::vector<UpdateFile>& files);
// The first link of a description: from "http://", else "https://", up to a blank.
std::string ExtractFirstLink(const std::string& text);
// The single-update window on the file; true when the user chose Install.
bool RunSingleUpdateWindow(const UpdateFile& file);
// The release notes' address of a file: its "changelog", else the program's change
// history, with "&from_vers=" and the program's version when it holds "?for_vers=".
std::string ReleaseNotesAddress(const UpdateFile& file);
