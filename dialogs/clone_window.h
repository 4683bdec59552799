// CCloneForm: the "Clone Template" window (FORM 5594 "F_VHCLONE"). Opening a template
// document on a server makes a new clone of it; the window edits the clone's balance date
// and name (at most 31 bytes, made safe as a file name on OK).
#pragma once

#include <cstdint>

#include "ui/framework/form.h"

struct CloneRequest;

constexpr std::int16_t kCloneForm = 5594;

class CCloneForm : public CForm {
 public:
  bool Before(void* parameter) override;
  void After() override;

 private:
  CloneRequest* mRequest = nullptr;
};

// Runs the window modally on the request; false for Cancel.
bool RunCloneWindow(CloneRequest& request);
