/*
 * Serves the GUID text from the globals, first renewing that copy from the server when it is due.
 * The time of the last fetch is kept in gServerClient.
 */
#include "server/document_identity.h"

#include "documents/global.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "server/server_client_state.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"

namespace {

constexpr std::uint32_t kGuidRefreshTicks = 3600;
constexpr std::size_t kGuidMax = 255;

}  // namespace

std::string DocumentGuidText() {
  if (!gGlobal) return {};
  if (IsConnectedToServer() &&
      (!gServerClient.guidFetched || Ticks() - gServerClient.guidFetchedAt >= kGuidRefreshTicks)) {
    ServerOperation request(kServerOpGetSharedVariable);
    request.AddParamString("name", "guid");
    request.DoRequest();
    if (request.HasResponse("value")) {
      gGlobal->SetText("guid", CutUTF8(request.GetResponseHexString("value"), kGuidMax));
    }
    // Set even when the reply had no "value", so a server without one is asked again only after
    // 3,600 ticks, not at each call.
    gServerClient.guidFetched = true;
    gServerClient.guidFetchedAt = Ticks();
  }
  return gGlobal->Text("guid");
}
