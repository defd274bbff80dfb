#pragma once

#include <string>

namespace vesk::host {

// A command-line argument as the app module receives it: UTF-8 of at most the first 32,767 UTF-16
// units; no text, or text that is not valid UTF-16 (an unpaired surrogate), gives an empty text.
std::string wideToUtf8(const char16_t *text);

} // namespace vesk::host
