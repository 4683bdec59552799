// What the user window needs to give a user access to a server document through the cloud
// service and to take it back (the gateway calls are server/cloud_gateway.h's): whether the
// open document offers it, the hosted document the log-ins are for, and the temporary
// password with which an invited user's log-in starts. Main thread.
#pragma once

#include <string>

#include "server/cloud_gateway.h"

// The document is open through the cloud service on a server named by a host name (not a
// numeric address).
bool CloudAccessOffered();
// The open server document as the gateway knows it: its server, hosting folder log-in,
// name and company.
CloudDocumentPlace CurrentCloudPlace();
// 14 characters drawn at random from "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_-~".
std::string TemporaryCloudPassword();
