// CGetBroadcast: the "Broadcast Message" window (FORM 31782) of the Users and Security
// window's Broadcast... on a server document, in which the message for every connected
// user is typed; "Send" gives it back (at most 255 bytes). Modal, main thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"

constexpr std::int16_t kBroadcastForm = 31782;

class CGetBroadcast : public CForm {
 public:
  enum Item : std::int16_t { B_SEND = 1, B_CANCEL, T_MESSAGE, E_MESSAGE };
  bool Before(void* parameter) override;
  void After() override;

 private:
  std::string* mMessage = nullptr;
};

// Runs the window; true for "Send", message then holding what was typed.
bool RunBroadcastWindow(std::string& message);
