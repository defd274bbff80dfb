#pragma once

namespace vesk {

// Where the media session stands; no behaviour depends on the order of the values.
enum class CallStatus { idle, engineBooting, ready, offering, connected, error };

} // namespace vesk
