// The stand-in server's side of a document upload (op 3 on the listening port, the chunks
// of server/document_upload.h): the first chunk names the server log-in, which must be the
// one the stand-in accepts, and the document, a plain file name kept in the stand-in's
// folder; the chunks must follow each other without gaps and add up to the total. The
// bytes go into a hidden staging file; only when the last one has come is the archive
// extracted and its document moved into the folder under the name, so that a refused,
// broken or abandoned upload leaves no document there (the next upload's first chunk
// removes what an abandoned one left). The archive's plug-ins and pictures are not kept.
//
// The custom plug-ins a client uploads (op 78 on the document's connection) are kept in the
// stand-in's plug-ins folder, "Plugins" beside the document: the archive's members below it,
// replacing files of the same names, or, for the whole folder ("#clobber" 1), in place of
// everything kept before. The reply's "err" is 0 when they are kept, 1 when the folder is
// missing (a server without plug-ins), 2 for an upload that is not one whole archive.
//
// Main thread of the stand-in (the peers hand their requests over).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/loopback_peer_test_util.h"

class CStandInUploads {
 public:
  // folder: where the documents are kept; user and password: the server log-in accepted.
  CStandInUploads(std::string folder, std::string user, const std::string& password);
  ~CStandInUploads();
  CStandInUploads(const CStandInUploads&) = delete;
  CStandInUploads& operator=(const CStandInUploads&) = delete;

  // The reply lines to an upload chunk.
  std::string Answer(const wire_test::PeerRequest& request);
  // The reply lines to a plug-ins upload (op 78).
  std::string Plugins(const wire_test::PeerRequest& request);
  // The folder the uploaded plug-ins are kept in.
  std::string PluginsFolder() const { return mFolder + "/Plugins"; }

  // From now on the chunk that would take the upload past this many bytes is refused as a
  // full disk would refuse it (negative: never).
  std::int64_t refuseBeyond = -1;

 private:
  struct SSession;
  std::string First(const wire_test::PeerRequest& r);
  std::string Later(const wire_test::PeerRequest& r);
  // Writes a chunk into the staging file; on the last one puts the document in place.
  std::string Take(const wire_test::PeerRequest& r);
  std::string Refuse(std::int32_t error, const std::string& reason);
  void Abandon();

  std::string mFolder, mUser, mDigest;
  std::unique_ptr<SSession> mSession;
  std::uint32_t mSessions = 0;
};
