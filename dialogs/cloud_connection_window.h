// The cloud connection: CloudConnect logs in to the cloud service's gateway
// (server/cloud_gateway.h) and lets the user choose one of the account's hosted documents
// in CBVNowConnectionForm, the "Log In" window (FORM 18291) listing the documents by their
// company names; the chosen entry's server, server log-in and document path fill the
// record with which the server connection goes on. For an upload (connect-only) the
// window lists the account's own hosting folders ("folder @ host") instead, and the chosen
// folder's server and log-in fill the record. A refused log-in, an unreachable
// gateway and declined terms end it with their alerts (declined terms silently). Main
// thread.
#pragma once

#include <string>

#include "dialogs/connect_window.h"
#include "server/connect_to_server.h"
#include "server/server_client_state.h"
#include "web/www_headers.h"

// The window in which the account's new password is typed twice: true with it for Change,
// addToVault whether it is to be kept in the credential store.
using CloudPasswordWindow = bool (*)(const std::string& user, std::string& newPassword, bool& addToVault);
// Installed by the composition root (the administration windows' password window).
void SetCloudPasswordWindow(CloudPasswordWindow window);
// Changes the signed-in account's password at the gateway; true when it was changed. The
// credential store then keeps the new password, or none unless "Add to Vault" was ticked.
bool ChangeCloudPassword();

class CBVNowConnectionForm : public CConnectionForm {
 public:
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;
  void Dawdle(std::uint32_t& wantedTicks) override { CForm::Dawdle(wantedTicks); }

 private:
  void EnableOK();
  bool mPasswordChanged = false;
};

// True when a document was chosen (entry filled); false for Cancel, a refused new account
// or a failed log-in. The connect window's answers name the account and whether to create it.
bool CloudConnect(const ConnectWindowAnswers& answers, ServerConnectionRecord& entry);
