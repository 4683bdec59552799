// The Users and Security window's "Upload to Server...": the open local document, saved
// and password-protected, goes to a server the user logs in to without opening a document
// there (connect_to_server.h's connect-only log-in), as a backup archive with its plug-ins
// and pictures sent in chunks (server/document_upload.h), only over a secure (TLS)
// connection. The connection is closed and the current user's name and initials put back
// however it ends; a failure leaves the local document open, and the server keeps nothing
// of an upload that did not end. Through the cloud service the document goes to one of
// the account's hosting folders, the current user's log-in record takes the account as its
// e-mail, and the user's log-in to the uploaded document is registered at the gateway.
// Main thread.
#pragma once

// Runs the upload; true when the server took the document.
bool UploadDocumentToServer();

// Saves the open local document as File > Save does; installed at start-up (its layer is
// above this one). Without one the upload is refused, as it cannot send the saved books.
using DocumentSaver = bool (*)();
void InstallDocumentSaver(DocumentSaver save);
