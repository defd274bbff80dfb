#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace vesk {

// The lines of the call statistics overlay and the bit rates between two statistics maps.
class CallStatsText
{
public:
    // The kilobits `kind` ("screen", "camera", "audio") encoded between `previous` and `current`, or
    // none when either map or counter is missing or the counter went back (the engine restarted).
    static std::optional<qint64> bitrateKbps(const QString &kind, const QVariant &current,
                                             const QVariant &previous);
    // "Tela: 1280x720 @30fps · 2000 kbps · 900 quadros (3 perdidos)", or "Tela: inativo".
    static QString streamLine(const QString &label, const QVariant &stats, std::optional<qint64> rate);
    // "Áudio: 48000Hz · 64 kbps · 100 pacotes", with " · erros: e/w" when there are errors.
    static QString audioLine(const QVariant &stats, std::optional<qint64> rate);
    static bool audioHasErrors(const QVariant &stats);

private:
    static QString value(const QVariantMap &map, const QString &key);
    static QString rateText(std::optional<qint64> rate);
};

} // namespace vesk
