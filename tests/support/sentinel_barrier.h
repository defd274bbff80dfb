#pragma once

#include <QString>

namespace vesk {
class HttpClient;
class ZorpServerClient;
namespace fakes {
class FakeChatServer;
class HttpFakeServer;
} // namespace fakes

namespace testsupport {

// Sends a sentinel frame and runs the event loop until `client` has handled it, so every frame the
// server sent before it has been handled too. False when it does not arrive within 5 s.
bool settleThroughSentinel(ZorpServerClient &client, fakes::FakeChatServer &server);

// The other way: `client` writes an envelope of the type `probe` (one the server ignores) and the event
// loop runs until the server has recorded it, so everything the client wrote before it has arrived.
// False when it does not arrive within 5 s.
bool flushThrough(ZorpServerClient &client, fakes::FakeChatServer &server, const QString &probe);

// The same over HTTP: `client` asks `server` for a path nothing serves, after every request it was
// asked for before, and the event loop runs until the answer is back, so the server has recorded those
// too. The barrier before checking that a request was never made. False when no answer came within 5 s.
bool flushHttpThrough(HttpClient &client, fakes::HttpFakeServer &server);

} // namespace testsupport
} // namespace vesk
