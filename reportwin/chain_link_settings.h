// CRGLinkSetup: "Subreport Settings" (FORM 14060 "F_LINKSETTING"), the settings of one link
// of a report chain: the options of its printed lines, its headers and footers, its account
// sort order and its breakdown (a kind and all or some of that kind's codes). It edits a
// working copy (reports/run/report_chain.h LinkSettings) and writes it into the link on OK;
// Cancel leaves the link as it was. The chain window opens it modally with ^0 set to the
// link's name. Main thread.
#pragma once

#include <cstdint>

#include "reports/run/report_chain.h"
#include "ui/framework/form.h"

class CTextRowsPane;

constexpr std::int16_t kLinkSettingsForm = 14060;
// Set in a link's parameters for a standard report: no breakdown can be chosen.
constexpr std::uint32_t kLinkStandardReport = 0x8000;

class CRGLinkSetup : public CForm {
 public:
  enum Item : std::int16_t {
    B_CANCEL = 5, B_OK = 6, C_NOZERO = 7, C_UNPOSTED = 8, C_MOVEMENTS = 9, L_LIST = 11, C_DEPTS = 12,
    M_BRKDOWN = 13, C_ALL = 14, C_TITLE = 15, C_DATE = 16, C_PAGENUM = 17, M_SORT = 18, T_COUNT = 20
  };

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  bool Before(void* parameter) override;  // parameter: the CRepLink
  void ItemHit(std::int16_t item) override;
  void After() override;

  // The working copy as the window shows it now.
  const LinkSettings& Working() const { return mWorking; }
  CTextRowsPane* Codes() const { return mCodes; }
  // Highlights the rows whose text is one of codes (the others lose their highlight).
  void SelectCodes(const std::vector<std::string>& codes);

 private:
  void FillBreakdownList();
  void AllCodesHit();
  void ShowCount();
  CRepLink* mLink = nullptr;
  LinkSettings mWorking;
  CTextRowsPane* mCodes = nullptr;
};

// Runs the window on the link; true when OK wrote the settings into it.
bool EditLinkSettings(CRepLink& link);
