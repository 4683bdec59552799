// The Speak... window (FORM 13210 "F_COLTOSPEAK"): which columns of a list Select > Speak...
// reads aloud. The list's column titles are rows that a click turns on or off, the columns
// chosen before (the list's last column the first time) turned on; OK is there while at
// least one is on. Modal, main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/framework/form.h"

class CTextRowsPane;
class SpeakableList;

constexpr std::int16_t kSpeakColumnsForm = 13210;

// What the window is opened on: the list, and the columns to speak (ascending), the
// chosen ones when the user confirms.
struct SpeakSettings {
  SpeakableList* list = nullptr;
  std::vector<std::int16_t> columns;
};

class CSpeakForm : public CForm {
 public:
  enum Item : std::int16_t { B_CANCEL = 1, B_OK = 2, L_LIST = 3 };

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

 private:
  SpeakSettings* mSettings = nullptr;
  CTextRowsPane* mColumns = nullptr;
};

// Runs the window over the list with the columns to start from; true when the user chose
// OK (columns then holds the chosen ones, ascending).
bool ChooseSpokenColumns(SpeakableList& list, std::vector<std::int16_t>& columns);
