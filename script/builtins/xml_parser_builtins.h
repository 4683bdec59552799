// The stream XML parser built-ins of scripts: XML_ParserCreate, XML_SetElementHandler,
// XML_SetCharacterDataHandler, XML_Parse and XML_Free, over expat. Each parser hands the
// start and end of every element and each piece of character data to the handlers its
// script named, synchronously inside XML_Parse; a handler that fails is not called again
// by that parser. Parsers live in the expat family of the handle registries
// (script_handles.h). While a parser is inside XML_Parse, a handler may neither free it
// nor feed it again (error 48): expat is on the stack. Registered from
// data/intrinsics/xml_parser.tsv.
#pragma once

#include <cstddef>

// Handler names are kept to this many bytes (cut on a character boundary).
constexpr std::size_t kXmlHandlerNameMax = 63;
