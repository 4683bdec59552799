// What records ask of the open document: the colour labels of each table, as the
// document's globals name them (acct_colour1 .. 7, name_colour1 .. 7 ...). Installed at
// open and removed at close by the document services (document_services.h); the
// storage engine's colour-name lookup is the same function.
#pragma once

#include "records/record_services.h"

class CDocumentRecordServices : public MRecordServices {
 public:
  void GetCategoryLabel(std::int16_t colour, StringPtr label, std::int16_t table) override;
  // The document (local or on a server) is closing: what was kept of its records goes.
  virtual void DocumentClosed() {}
};

// The document's label of colour 1-7 of a table into name; false for another colour or
// an empty label (the default names then serve).
bool DocumentColourName(std::int16_t table, std::int16_t colour, StringPtr name);
