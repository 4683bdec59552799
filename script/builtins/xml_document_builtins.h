// The XML document and XPath built-ins of scripts: XmlParseString, XmlParseFile, XPathEval
// and XmlFree, over libxml2. A parsed document keeps its XPath context (namespaces
// registered from the script's list, and the context node of the last node-set step) and
// every node-set result handed out for it; a document handle lives in the XML family of
// the handle registries (script_handles.h), and its node-set handles die with it. Parsing
// never loads a DTD, substitutes external entities or touches the network; library
// diagnostics stay out of the output. Registered from data/intrinsics/xml_document.tsv.
#pragma once

#include <cstddef>

// The live documents (or node sets of one document) at which the unfreed-handles warning
// is logged.
constexpr std::size_t kXmlHandleWarning = 10;
