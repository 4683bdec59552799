// The keep-alive of a server connection: ServerKeepAlive pings the server (op 999) when
// enough time has passed, takes the interval the server advises, answers the server's
// request to disconnect an idle client, and closes the server document when the link
// turns out to be lost. Beside it: IsSoleConnectedUser (op 996) and
// PublishStocktakeState (op 68, a broadcast to the other clients).
//
// Ticks are 17 ms units (foundation/dates.h). The advised interval starts at 900 and takes
// the server's "#idle_advised_ticks" held to 600..3600.
#pragma once

#include <cstdint>
#include <functional>

// interval in ticks, or -1 for the advised interval. Main thread.
void ServerKeepAlive(std::int32_t interval);
// Every connected user but this one counts; an unreadable status counts as 99 users.
bool IsSoleConnectedUser();
// Tells the server (and through it the other clients) that a stocktake started (1) or
// ended (0); a local document stores its globals instead.
void PublishStocktakeState(std::int32_t inProgress);

// The connection's keep-alive timer: its period in milliseconds (120,000; the environment
// variable BRANTOVALE_KEEPALIVE_MS shortens it for tests) and what it runs.
std::int32_t KeepAliveTimerMilliseconds();
void KeepAliveTimerFired();

// For tests: the tick clock (null: Ticks) and the advised interval.
void SetKeepAliveClock(std::function<std::uint32_t()> clock);
std::int32_t AdvisedKeepAliveInterval();
