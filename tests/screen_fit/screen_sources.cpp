#include "screen_fit/screen_sources.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace vesk::screenfit {

QStringList screensInSources(const QString &appDir)
{
    // A layer opened through the overlay, or a menu made or derived.
    static const QRegularExpression byFile(QStringLiteral(
        R"re(\.show(Dialog|BottomSheet|AnchoredPanel)\(|new (QMenu|PointerMenu|EffectsMenu)\b)re"
        R"re(|\bQMenu\s+\w+\(|public QMenu\b)re"));
    static const QRegularExpression page(QStringLiteral(R"re(->push\(new (\w+)\()re"));
    static const QRegularExpression window(
        QStringLiteral(R"re(kind == QLatin1String\("(\w+)"\)\)\s+return start\w+Window\()re"));
    QSet<QString> keys;
    QDirIterator files(appDir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo info(files.next());
        // The layers' own machinery opens nothing by itself.
        if (info.path().endsWith(QStringLiteral("/tulvane")))
            continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        if (byFile.match(text).hasMatch())
            keys.insert(info.completeBaseName());
        for (const QRegularExpression *named : {&page, &window}) {
            for (const QRegularExpressionMatch &match : named->globalMatch(text))
                keys.insert(match.captured(1));
        }
    }
    QStringList sorted(keys.cbegin(), keys.cend());
    sorted.sort();
    return sorted;
}

} // namespace vesk::screenfit
