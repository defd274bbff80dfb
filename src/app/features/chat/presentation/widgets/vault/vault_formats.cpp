/*
 * Turns vault data into display text: byte sizes, short local dates, and an upload's image-or-file
 * kind taken from its extension.
 */
#include "vault_formats.h"

#include <QStringList>

namespace vesk {

QString vaultFormatBytes(qint64 bytes)
{
    // Sizes step by 1024. For example, 1536 bytes gives "1.5 KB" and 3145728 gives "3.0 MB". There
    // is no larger unit, so 5 GiB shows as "5120.0 MB".
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1048576)
        return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

QString vaultFormatDate(const QDateTime &when)
{
    const QDateTime local = when.toLocalTime();
    return local.toString(QStringLiteral("dd/MM")) + QStringLiteral(" às ")
        + local.toString(QStringLiteral("HH:mm"));
}

VaultItemType vaultAssetType(const QString &fileName)
{
    static const QStringList images {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                     QStringLiteral("webp"), QStringLiteral("gif")};
    // When there is no dot, lastIndexOf gives -1 and the whole name is used, so a bare "PNG"
    // counts as an image. "a.tar.gz" yields "gz", which is a file.
    const QString extension = fileName.mid(fileName.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    return images.contains(extension) ? VaultItemType::image : VaultItemType::file;
}

} // namespace vesk
