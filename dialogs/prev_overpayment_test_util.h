// The previous overpayments list made by the window factory for the time of a test, as the
// program's composition root makes it.
#pragma once

#include "dialogs/prev_overpayment_window.h"
#include "ui/framework/window_factory.h"

namespace banking_test {

struct ScopedPrevOverpaymentsList {
  ScopedPrevOverpaymentsList() {
    RegisterWindowType(kChooseOPPaneType, [] { return static_cast<CBureaucrat*>(new CChooseOPPane); });
  }
  ~ScopedPrevOverpaymentsList() { RegisterWindowType(kChooseOPPaneType, nullptr); }
  ScopedPrevOverpaymentsList(const ScopedPrevOverpaymentsList&) = delete;
  ScopedPrevOverpaymentsList& operator=(const ScopedPrevOverpaymentsList&) = delete;
};

}  // namespace banking_test
