// The addresses of the services the program talks to over the network: the software
// update feed and its news feed, the cloud service's gateway and the Welcome window's
// message of the day. Each is a setting (the settings store's key "Services", values
// "UpdateFeed", "NewsFeed", "CloudGateway", "WelcomeMessage" and those named below) with a default of its own, so that a site or a test
// can point the program elsewhere. Main thread.
#pragma once

#include <string>

class CSettingsStore;

// The update feed's address (the query of the check is appended).
std::string UpdateFeedAddress();
// The news feed ("NewsFeed"), whose message of the day the automatic check reads after a
// recent server log-in: by default "services/news_feed.php" beside the update feed.
std::string NewsFeedAddress();
// Where a reply of the update feed that could not be read is reported ("ParseErrorReport"):
// by default "xml_parse_error.php" on the update feed's host, by the feed's scheme.
std::string ParseErrorReportAddress();
// The support e-mail address named when such a report could not be made ("SupportEmail").
std::string SupportEmailAddress();
// The base addresses of the cloud gateways, primary and secondary ("CloudGatewaySecondary"),
// as the loaded settings hold them (the start-up's one store): the endpoints' file names are
// appended.
std::string CloudGatewayAddress(const CSettingsStore& settings);
std::string CloudGatewaySecondaryAddress(const CSettingsStore& settings);
// The host of the message of the day: "" (no message shown, nothing fetched at start)
// unless a site sets one.
std::string WelcomeMessageHost();
