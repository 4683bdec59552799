// The client of the cloud service's web gateway: logging in (with acceptance of changed
// terms), and reading the hosted documents of an account out of the log-in reply. Every
// call is one form-encoded HTTPS POST to an endpoint under a gateway's base address (the
// primary, else for the log-in the secondary), and every reply lines of "key: value"
// (ConfigFile). The addresses are settings the composition root gives (SetCloudGateways).
// Main thread; calls block until their requests end and show their own alerts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "server/server_client_state.h"
#include "web/www_headers.h"

// The base addresses (each ending in "/"), primary first.
void SetCloudGateways(const std::string& primary, const std::string& secondary);

// Logs in as user with password: fills reply (its "status": "ok", "fail" with "reason",
// "terms" when the user declined changed terms; none when no gateway answered, which adds
// "GATEWAY_ERR"). On "ok" the cloud sign-in credentials become user and password.
void CloudLogin(const std::string& user, const std::string& password, ConfigFile& reply);
// The common request of the other calls: fields POSTed to the primary gateway's endpoint,
// the server's message shown, then "ok" true; "fail" a warning titled refusal with the
// reason, anything else "Could not contact server", both false.
bool CloudRequest(const std::string& endpoint, const std::vector<std::pair<std::string, std::string>>& fields,
                  const char* refusal);
// Logs in through an activation link's text (activate.php): fills reply ("activated": the
// document the link gives access to); on "ok" the cloud sign-in credentials become user and
// password. No alerts but the server's message.
void CloudActivateLogin(const std::string& user, const std::string& password, const std::string& activation,
                        ConfigFile& reply);
// Keeps the cloud account's password in the credential store ("Brantovale Now"); an empty
// one removes it.
void StoreCloudPassword(const std::string& user, const std::string& password);
// Creates the account user with password ("Account creation failed" when refused).
bool CloudCreateAccount(const std::string& user, const std::string& password);
// Changes the signed-in account's password: any status but "ok" is "Password change
// failed" with the reason, or a note that the primary gateway must be reachable.
bool CloudChangePassword(const std::string& oldPassword, const std::string& newPassword);
// The hosted document a log-in is given for: its server's host, the server log-in (the
// hosting folder's user and password), its name there and its company's name.
struct CloudDocumentPlace {
  std::string host, folderUser, folderPassword, document, company;
};
// Registers the signed-in account user (password) as the log-in documentUser
// (documentPassword) of the document, usable at once (add_active.php; refused: "Failed to
// activate").
bool CloudAddActiveLogin(const std::string& user, const std::string& password, const CloudDocumentPlace& place,
                         const std::string& documentUser, const std::string& documentPassword);
// The authorising account gives recipient (an e-mail address) the log-in documentUser with
// a temporary password, which the recipient activates from the mail the service sends
// (add_inactive.php; refused: "Failed to activate").
bool CloudAddInactiveLogin(const std::string& authUser, const std::string& authPassword, const CloudDocumentPlace& place,
                           const std::string& recipient, const std::string& documentUser,
                           const std::string& documentPassword);
// Withdraws recipient's log-in documentUser to the document (remove.php; refused: "Failed to
// deactivate").
bool CloudRemoveLogin(const std::string& authUser, const std::string& authPassword, const CloudDocumentPlace& place,
                      const std::string& recipient, const std::string& documentUser);
// The cloud sign-in credentials of this run, when it has signed in (the connect window's
// cloud method or a cloud link); false when it has not, which is logged: the program has no
// window that signs in only for a gateway call.
bool GetCloudCredentials(std::string& user, std::string& password);
// A local part of letters, digits, dots and the other atom characters of RFC 5322, not
// beginning with "@"; "@"; a domain of letters, digits, "-" and "." holding a ".".
bool IsValidEmailAddress(const std::string& text);
// Tells the gateway of a failed opening of a hosted document; the reply is not read.
void ReportErrorToCloud(const std::string& error);
// Entry n (from 1) of the hosted documents of a log-in reply.
void GetCloudDocumentEntry(const ConfigFile& reply, int n, ServerConnectionRecord& entry);
// The user name and password of the last successful log-in ("" until one; the password is
// replaced by a successful change).
const std::string& CloudSignInUser();
const std::string& CloudSignInPassword();
// Whether a reply body counts as a gateway's answer.
bool IsGatewayAnswer(const std::string& body);
