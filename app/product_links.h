// Product links: texts beginning with "brantovale://" that the program is handed (on its
// command line, by another instance, from File > Open or a link). An auth link
// ("brantovale://auth/<domain>/...") is for the loaded scripts: each script that defines
// the handler "ProcessAuthURL_<domain>" is called with the whole link on a round of the
// main loop. The bare links "brantovale://" and "brantovale:///" do nothing. Any other link
// names a server document, which opens in place of the open document (not while a modal
// window runs). Main thread.
#pragma once

#include <string>

// Whether the text is a product link.
bool IsProductLink(const std::string& text);
// The domain of an auth link: what follows "brantovale://auth/" up to the next "/", or
// "nodomain" when no "/" follows.
std::string AuthURLDomain(const std::string& link);
// Does what the link asks (above); true when a server document opened or an auth link
// found its handlers.
bool OpenProductLink(const std::string& link);
