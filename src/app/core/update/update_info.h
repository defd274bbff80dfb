#pragma once

#include "core/outcome.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <optional>

namespace vesk {

// What the download site's version manifest offers.
struct UpdateInfo
{
    QString version;
    bool mandatory = false;
    QString title;
    QString notes;
    // Platform name → installer address.
    QMap<QString, QString> downloads;

    // The installer for this platform, when the manifest names one.
    std::optional<QString> targetDownloadUrl() const;

    // Fails when `downloads` or `versions_by_platform` is there but is not an object.
    static Outcome<UpdateInfo> fromJson(const QJsonObject &manifest);

    bool operator==(const UpdateInfo &) const = default;
};

// Whether `offered` is newer than `running`: lower-case "v"s removed, the first three dotted pieces
// compared as numbers, a piece that is not a number counting as 0.
bool isNewerVersion(const QString &offered, const QString &running);

} // namespace vesk
