// The sample document's resource ('DUVI' 128): the gzip of the document that sample_maker
// made from this folder's data at build time. Only the program that ships links it (the
// maker itself runs without); the program entry registers it at start-up.
#pragma once

void RegisterSampleDocumentResource();
