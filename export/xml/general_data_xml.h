// The numbers of the document's general data as the XML dumps write them: the "longs",
// "shorts", "booleans", "chars" and "doubles" groups, in their stored order.
#pragma once

class XMLWriter;

void WriteGeneralDataNumbers(XMLWriter& writer);
