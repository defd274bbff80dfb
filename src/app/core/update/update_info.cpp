/*
 * Turns the download site's JSON manifest into an UpdateInfo and decides whether an offered
 * version is newer. fromJson prefers the version listed for the build's platform in
 * versions_by_platform and falls back to the top-level version. Every value passes through
 * textForm, so a number or nested object in the manifest never makes parsing fail. Parsing fails
 * only when downloads or versions_by_platform is present but is not an object.
 */
#include "update_info.h"

#include "core/build_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <array>

namespace vesk {

namespace {

// A member taken "in its text form": strings as they are, numbers and booleans written out, anything
// else as its compact JSON.
QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    // Doubles holding a whole number print with no decimal part, so 3 gives "3" and not "3.0". The
    // 9e15 bound keeps the value within qint64 and within the range where doubles are exact. Any
    // other number gets 17 significant digits, so 1.5 gives "1.5".
    case QJsonValue::Double: {
        const double number = value.toDouble();
        const auto whole = static_cast<qint64>(number);
        if (static_cast<double>(whole) == number && qAbs(number) < 9.0e15)
            return QString::number(whole);
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Null and undefined give an empty string, as a missing "notes" member does.
    default:
        return {};
    }
}

std::array<int, 3> versionPieces(QString version)
{
    // Every "v" is removed, not just a leading one. "v1.2.3" gives 1, 2, 3, and "1.2" gives 1, 2,
    // 0.
    version.remove(QLatin1Char('v'));
    const QStringList pieces = version.split(QLatin1Char('.'));
    std::array<int, 3> numbers {0, 0, 0};
    for (int i = 0; i < 3 && i < pieces.size(); ++i) {
        bool ok = false;
        const int number = pieces.at(i).toInt(&ok, 10);
        // A piece that does not parse, such as "3-beta", counts as 0.
        numbers[static_cast<size_t>(i)] = ok ? number : 0;
    }
    return numbers;
}

} // namespace

std::optional<QString> UpdateInfo::targetDownloadUrl() const
{
    const auto found = downloads.constFind(BuildSettings::updatePlatform());
    if (found == downloads.constEnd())
        return std::nullopt;
    return *found;
}

Outcome<UpdateInfo> UpdateInfo::fromJson(const QJsonObject &manifest)
{
    const QString platform = BuildSettings::updatePlatform();
    const QJsonValue byPlatform = manifest.value(QStringLiteral("versions_by_platform"));
    const QJsonValue downloads = manifest.value(QStringLiteral("downloads"));
    // A missing or null member is accepted and reads as an empty object below.
    if (!byPlatform.isUndefined() && !byPlatform.isNull() && !byPlatform.isObject())
        return Outcome<UpdateInfo>::failure(QStringLiteral("versions_by_platform is not an object"));
    if (!downloads.isUndefined() && !downloads.isNull() && !downloads.isObject())
        return Outcome<UpdateInfo>::failure(QStringLiteral("downloads is not an object"));

    UpdateInfo info;
    const QJsonObject versions = byPlatform.toObject();
    if (versions.contains(platform))
        info.version = textForm(versions.value(platform));
    else
        info.version = textForm(manifest.value(QStringLiteral("version")));
    // Only a JSON true makes the update mandatory; the string "true" or the number 1 does not.
    info.mandatory = manifest.value(QStringLiteral("mandatory")) == QJsonValue(true);
    info.title = QStringLiteral("Vesk ") + info.version;
    info.notes = textForm(manifest.value(QStringLiteral("notes")));
    const QJsonObject addresses = downloads.toObject();
    for (auto it = addresses.constBegin(); it != addresses.constEnd(); ++it)
        info.downloads.insert(it.key(), textForm(it.value()));
    return Outcome<UpdateInfo>::success(std::move(info));
}

bool isNewerVersion(const QString &offered, const QString &running)
{
    // The first piece that differs decides. 1.10.0 against 1.9.5 is newer, and equal pieces are
    // not newer.
    if (offered.isEmpty())
        return false;
    const auto mine = versionPieces(running);
    const auto theirs = versionPieces(offered);
    for (size_t i = 0; i < 3; ++i) {
        if (theirs[i] != mine[i])
            return theirs[i] > mine[i];
    }
    return false;
}

} // namespace vesk
