// CReportSigning: the Signing window (FORM 5025) of File > Signing..., over the custom
// plug-in files and the document's users. On the Sign tab the highlighted report and form
// files are signed or unsigned for the highlighted users (signing_window_files.h), Check
// Signature names whom one file is signed for, and Revoke All gives the document a new
// identity so that every per-user signature stops matching. The Upload tab (server
// documents only) lists the whole custom plug-ins folder. Modal, main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/hier_list.h"
#include "dialogs/list_pane.h"
#include "dialogs/rec_list.h"
#include "dialogs/signing_request.h"
#include "ui/framework/form.h"

// The file tree: one row per node, indented by level.
class CSigningTreePane : public CListPane {
 public:
  CHierList nodes;
  std::string GetText(std::int32_t row, std::int16_t column) override;
  void NodesChanged();
};

class CReportSigning : public CForm {
 public:
  enum Item : std::int16_t {
    L_TABS = 1, L_FILES, B_SIGN, T_PROMPT, T_S1, B_CANCEL, B_CHECK, X_MINIMUM, L_USERS, B_UNSIGNALL, T_S2, T_S3, T_1, T_2,
    T_3, B_UNSIGN, T_BLURB, B_UPLOADALL, B_UPLOADONE, B_LOAD
  };

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void Dawdle(std::uint32_t& wantedTicks) override;
  void Dispose() override;

  CSigningTreePane* Tree() const { return mTree; }
  CRecList* Users() const { return mUsers.frame; }
  bool UploadTab() const { return GetControlValueConst(L_TABS) == 2; }
  // The row paths of the highlighted files (the tree's rows, in order).
  std::vector<std::string> HighlightedPaths() const;
  std::vector<std::string> HighlightedUsers() const;

 private:
  std::int16_t GetControlValueConst(std::int16_t item) const { return const_cast<CReportSigning*>(this)->GetControlValue(item); }
  void SwitchTab();
  void Refill(const std::string& revealPath = {});
  void UpdateButtons();
  void SignHighlighted(bool sign);
  void CheckSignature();
  void RevokeAll();
  void Upload(bool all);
  bool ControlHeld() const;
  // Copies a chosen file into the custom folder of its type and selects it in the tree.
  void CopyIntoFolder();

  CSigningTreePane* mTree = nullptr;
  FormRecordList mUsers;
};

// Registers CReportSigning as window type 49, the Signing window (start-up).
void InstallSigningWindowType();
