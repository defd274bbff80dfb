#pragma once

#include <QString>
#include <optional>

namespace vesk {

// Picture addresses that arrive from other users are fetched only over http(s); anything else (file:,
// data:, a relative path) is dropped.
bool isWebAddress(const QString &text);
std::optional<QString> webAddressOnly(const std::optional<QString> &text);

} // namespace vesk
