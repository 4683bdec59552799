// CChqPreviewForm: the modal window "Payment Run" (FORM 3301 "F_CHQPREVIEW"), the third step
// of a creditor payment run. It lists the payments the cheque run built (number, supplier,
// the invoices paid, amount) under the bank and date of the run; Finish (or Next, for an
// electronic run) asks, then creates and posts the payments through CChqPreview
// (payment_run_preview.h); Back returns to the cheque run and Cancel discards the payments,
// each handing every number back. Print One prints the plain remittance advices (one e-mail
// per supplier when sent by e-mail), the payment summary, or the payments on a remittance
// layout of the forms folders (to the preview, the printer or e-mail) to the output chosen; a preview
// shows in the preview window. While it runs, a script's "*Select_Names" stands for the
// suppliers it pays and a mail template is tried on the first (printing_window_hooks.h).
// Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "banking/payment_run_preview.h"
#include "ui/framework/form.h"

class CListPane;

constexpr std::int16_t kPaymentRunPreviewForm = 3301;

class CChqPreviewForm : public CForm {
 public:
  CChqPreviewForm();
  ~CChqPreviewForm() override;

  // The run the window shows; set before the window is built (its list needs it).
  void SetRunSettings(PaymentRunSettings& settings);

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;
  void CancelAndClose() override;
  void Dispose() override;

  CChqPreview* Preview() const { return mPreview.get(); }
  CListPane* List() const { return mList; }

 private:
  void PrintOne();

  PaymentRunSettings* mSettings = nullptr;
  std::unique_ptr<CChqPreview> mPreview;
  CListPane* mList = nullptr;
  std::vector<std::string> mLayouts;  // the remittance layouts offered after the plain forms
};

// The report kind of the "Output to" popup's item (Preview, Printer, Email, HTML File, Text
// File, Excel, Word); Preview outside them.
std::int32_t PaymentRunOutputKind(std::int16_t item);
// Prints the run's form (1 the plain remittance advices, 2 the payment summary) to the kind
// (outputFile for the file kinds); a preview is shown in the preview window. True when
// something printed.
bool PrintPaymentRun(const PaymentRunSettings& settings, std::int16_t form, std::int32_t kind,
                     const std::string& outputFile);

// The run's third step, modally: true when the payments were created and posted.
bool RunPaymentRunPreviewWindow(PaymentRunSettings& settings);
