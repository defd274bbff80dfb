/*
 * Maps each vault item kind to its wire name and back. Reading tries every kind's name in turn, so
 * the two functions stay in step, and any unknown or empty name reads as note.
 */
#include "vault_item_type.h"

namespace vesk {

QString vaultItemTypeName(VaultItemType type)
{
    switch (type) {
    case VaultItemType::todo:
        return QStringLiteral("todo");
    case VaultItemType::image:
        return QStringLiteral("image");
    case VaultItemType::file:
        return QStringLiteral("file");
    case VaultItemType::link:
        return QStringLiteral("link");
    case VaultItemType::note:
        break;
    }
    return QStringLiteral("note");
}

VaultItemType vaultItemTypeFromName(const QString &name)
{
    for (VaultItemType type : {VaultItemType::note, VaultItemType::todo, VaultItemType::image,
                               VaultItemType::file, VaultItemType::link}) {
        if (vaultItemTypeName(type) == name)
            return type;
    }
    return VaultItemType::note;
}

} // namespace vesk
