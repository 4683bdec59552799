#include "export/xml/document_xml_dump.h"

bool DumpDocumentXML(CTextFile&, bool, bool) { return false; }
