// CFormOptions: the "Form Options" window (FORM 3108 "F_FD_OPTIONS") over the printing
// options of a form layout: the copies function of the form and of each of its sections,
// the name template of e-mailed PDF attachments, and the kind's switches (confirmation
// after printing a remittance, running an invoice or statement on the server, silent font
// substitution). The forms designer opens it from its Form Options command. OK refuses a
// copies function that does not compile against the layout's names; otherwise it writes
// everything back into the layout. Modal, main thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "forms/form_layout.h"
#include "ui/framework/form.h"

constexpr std::int16_t kFormOptionsForm = 3108;

class CFormOptions : public CForm {
 public:
  enum Item : std::int16_t {
    B_CANCEL = 1, _OK = 2, E_COPIES = 4, B_EDITOR = 5, C_CHQCONFIRM = 6, C_SILENTFONTS = 7, C_RUNONSERVER = 8,
    M_SECTION = 9, E_SKIP = 10, B_EDITSKIP = 11, E_ATTACH = 12
  };

  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

  std::int16_t ShownSection() const { return mShown; }

 private:
  // Item 10 holds the shown section's function ("1" for an empty one).
  void ShowSection(std::int16_t section);

  FormLayout* mLayout = nullptr;
  std::array<std::string, kMaxFormSections> mSections;
  std::int16_t mShown = 0;  // 0-based
};

// Runs the window on the layout; true when OK changed it (the caller marks its document
// modified).
bool RunFormOptions(FormLayout& layout);
