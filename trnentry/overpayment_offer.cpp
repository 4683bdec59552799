#include "trnentry/overpayment_offer.h"

namespace {

OverpaymentOffer gOffer = nullptr;

}  // namespace

void SetOverpaymentOffer(OverpaymentOffer offer) { gOffer = offer; }

bool OfferOverpayment(const std::string& debtorCode) { return gOffer && gOffer(debtorCode); }
