// The client of the cloud service's web gateway: logging in (with acceptance of changed
// terms), and reading the hosted documents of an account out of the log-in reply. Every
// call is one form-encoded HTTPS POST to an endpoint under a gateway's base address (the
// primary, else for the log-in the secondary), and every reply lines of "key: value"
// (ConfigFile). The addresses are settings the composition root gives (SetCloudGateways).
// Main thread; calls block until their requests end and show their own alerts.
#pragma once

#include <string>

#include "server/server_client_state.h"
#include "web/www_headers.h"

// The base addresses (each ending in "/"), primary first.
void SetCloudGateways(const std::string& primary, const std::string& secondary);

// Logs in as user with password: fills reply (its "status": "ok", "fail" with "reason",
// "terms" when the user declined changed terms; none when no gateway answered, which adds
// "GATEWAY_ERR"). On "ok" the cloud sign-in credentials become user and password.
void CloudLogin(const std::string& user, const std::string& password, ConfigFile& reply);
// Entry n (from 1) of the hosted documents of a log-in reply.
void GetCloudDocumentEntry(const ConfigFile& reply, int n, ServerConnectionRecord& entry);
// The user name and password of the last successful log-in ("" until one).
const std::string& CloudSignInUser();
// Whether a reply body counts as a gateway's answer.
bool IsGatewayAnswer(const std::string& body);
