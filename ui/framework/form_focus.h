// Keyboard focus of forms: the chore that clicks an item a script asked for, once the
// current event is done. The focus operations themselves are CForm's (form.h): Tab visits
// the text fields and popups first, then the lists, then the buttons and other controls.
#pragma once

#include <cstdint>

#include "ui/framework/application.h"

class CForm;

// While one lives, a field given the keys again keeps its text's selection: its window came
// back to the front (a dialog over it went, the user clicked it) and the user did not enter
// the field anew, so nothing typed into it before is selected to be typed over.
class StFieldReturning {
 public:
  StFieldReturning();
  ~StFieldReturning();
  StFieldReturning(const StFieldReturning&) = delete;
  StFieldReturning& operator=(const StFieldReturning&) = delete;
  static bool Active();
};

// Clicks item n of a form (without the pressed look) when the main loop runs chores; a
// form closed meanwhile is left alone. Not ready while a modal run flushes chores.
class CHitButtonChore : public CChore {
 public:
  CHitButtonChore(CForm* form, std::int16_t item) : mForm(form), mItem(item) {}
  bool IsReady() override;
  void Perform() override;

 private:
  CForm* mForm;
  std::int16_t mItem;
};
