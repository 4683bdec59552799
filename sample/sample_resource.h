// The sample document's resources: 'DUVI' 128, the gzip of the document that sample_maker
// made from this folder's data at build time, and one 'DUVR' resource per report of
// reports.txt, named by its file name. Only the program that ships links them (the maker
// itself runs without); the program entry registers them at start-up.
#pragma once

void RegisterSampleDocumentResource();
