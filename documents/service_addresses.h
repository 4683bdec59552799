// The addresses of the services the program talks to over the network: the software
// update feed, the cloud service's gateway and the Welcome window's message of the day.
// Each is a setting (the settings store's key "Services", values "UpdateFeed",
// "CloudGateway" and "WelcomeMessage") with a default of its own, so that a site or a test
// can point the program elsewhere. Main thread.
#pragma once

#include <string>

// The update feed's address (the query of the check is appended).
std::string UpdateFeedAddress();
// The base addresses of the cloud gateways, primary and secondary ("CloudGatewaySecondary"):
// the endpoints' file names are appended.
std::string CloudGatewayAddress();
std::string CloudGatewaySecondaryAddress();
// The host of the message of the day: "" (no message shown, nothing fetched at start)
// unless a site sets one.
std::string WelcomeMessageHost();
