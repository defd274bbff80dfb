#pragma once

namespace vesk {
class ZorpServerClient;
namespace fakes {
class FakeChatServer;
}

namespace testsupport {

// Sends a sentinel frame and runs the event loop until `client` has handled it, so every frame the
// server sent before it has been handled too. False when it does not arrive within 5 s.
bool settleThroughSentinel(ZorpServerClient &client, fakes::FakeChatServer &server);

} // namespace testsupport
} // namespace vesk
