/*
 * Keeps one function pointer for each question and forwards calls to it; setting one again
 * replaces the earlier pointer, and null brings back the default answer.
 */
#include "trnentry/overpayment_offer.h"

namespace {

OverpaymentOffer gOffer = nullptr;
ExcessQuestion gExcessQuestion = nullptr;

}  // namespace

void SetOverpaymentOffer(OverpaymentOffer offer) { gOffer = offer; }

bool OfferOverpayment(const std::string& debtorCode) { return gOffer && gOffer(debtorCode); }

void SetExcessQuestion(ExcessQuestion question) { gExcessQuestion = question; }

ExcessRecording AskExcessRecording(bool receipt, bool foreignCurrency) {
  return gExcessQuestion ? gExcessQuestion(receipt, foreignCurrency) : ExcessRecording::kOnReceipt;
}
