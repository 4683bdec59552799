// The "Prev Overpayment" window (FORM 3840 "F_PREVOP") over CChooseOP: when a debtor who has
// overpaid before is being receipted, it lists the earlier surpluses (receipt number, date,
// amount) and asks whether to allocate from the highlighted one ("Use Previous Surplus", the
// record then write-locked for the caller) or to enter new money ("Enter New Receipt").
// Main thread.
#pragma once

#include <cstdint>

class CChooseOP;

constexpr std::int16_t kPrevOverpaymentForm = 3840;

enum class PrevOverpaymentAnswer { kCancel, kUseSurplus, kNewReceipt };

// Runs the window modally over the chooser's surpluses (at 10 modal windows: a cancel).
PrevOverpaymentAnswer RunPrevOverpaymentWindow(CChooseOP& chooser);
