#pragma once

#include "features/chat/domain/vault_item_type.h"

#include <QDateTime>
#include <QString>

namespace vesk {

// "1023 B", "1.0 KB", "1.5 MB": one decimal, a point as separator.
QString vaultFormatBytes(qint64 bytes);
// "05/03 às 09:07": day, month, hour and minute in local time, no year.
QString vaultFormatDate(const QDateTime &when);
// An upload's kind by its name's extension (the text after the last dot, any case): png, jpg, jpeg,
// webp and gif are images, anything else a file.
VaultItemType vaultAssetType(const QString &fileName);

} // namespace vesk
