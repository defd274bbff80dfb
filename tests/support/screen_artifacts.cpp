#include "support/screen_artifacts.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace vesk::testsupport {

QString ScreenArtifacts::folder()
{
    const QString configured = qEnvironmentVariable("VESK_ARTIFACT_DIR");
    return configured.isEmpty() ? QDir::current().filePath(QStringLiteral("artifacts")) : configured;
}

QString ScreenArtifacts::saveScreenshot(QWidget *widget, const QString &name)
{
    const QDir dir(folder());
    if (!dir.mkpath(QStringLiteral(".")))
        return {};
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    return widget->grab().save(path, "PNG") ? path : QString();
}

} // namespace vesk::testsupport
