#include "documents/document_name_services.h"

#include "accounting/reference_numbers.h"
#include "documents/privileges.h"
#include "documents/document_session.h"
#include "documents/global.h"
#include "documents/window_choices.h"

std::int16_t CDocumentNameServices::AgingCycle() { return gGlobal->Short(kShortAgingCycle); }

void CDocumentNameServices::SetAgingCycle(std::int16_t cycle) { gGlobal->SetShort(kShortAgingCycle, cycle); }

std::string CDocumentNameServices::RoleList() { return gGlobal->Text("contactRoles"); }

std::int16_t CDocumentNameServices::DefaultCustomerType() {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(RememberedChoice("newNameTypePreset")) >> 8);
}

std::int16_t CDocumentNameServices::DefaultSupplierType() {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(RememberedChoice("newNameTypePreset")) & 0xFF);
}

std::int16_t CDocumentNameServices::DefaultDebtorTerms() { return gGlobal->Short(kShortDefaultDebtorTerms); }

void CDocumentNameServices::StoreSharedVariables(const char*) { gGlobal->WriteArea(kShortsArea); }

std::string CDocumentNameServices::SuggestCodeForName(const std::string& text) {
  std::string code;
  return ::SuggestCodeForName(text, code);
}

bool CDocumentNameServices::MayDeleteNames() {
  return !gGlobal->Boolean(kBooleanMultiUserPasswords) || CheckPrivilege(kDeleteNamesPrivilege, true);
}

CLog* CDocumentNameServices::DocumentLog() { return gLog; }
