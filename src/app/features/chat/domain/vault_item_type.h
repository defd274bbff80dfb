#pragma once

#include <QString>

namespace vesk {

// Wire names are the value names.
enum class VaultItemType { note, todo, image, file, link };

QString vaultItemTypeName(VaultItemType type);
// note for an unknown name.
VaultItemType vaultItemTypeFromName(const QString &name);

} // namespace vesk
