// The program keeps one window of some kinds at most (the Navigator, the Welcome window):
// asked again, the open one comes to the front. Main thread.
#pragma once

#include <cstdint>

#include "ui/framework/desktop.h"
#include "ui/framework/window.h"

// The open window brought to the front, else a new one of the FORM; null when it does not
// open. open is the program's reference to the kind's window (the form sets and clears it).
template <class Form>
Form* FrontOrOpenWindow(Form* open, std::int16_t formID) {
  if (!gDesktop) return nullptr;
  if (open) {
    if (open->window) gDesktop->SelectWindow(open->window);
    return open;
  }
  auto* form = new Form;
  return form->InitForm(formID, nullptr, nullptr) ? form : nullptr;
}
