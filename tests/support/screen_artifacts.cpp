/*
 * Saves screenshots of widgets as PNG files in the folder named by VESK_ARTIFACT_DIR, or in
 * "artifacts" under the current folder. Every save goes through savePicture, which creates the
 * folder as needed and returns the file's path, or an empty string on failure.
 */
#include "support/screen_artifacts.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace vesk::testsupport {

QString ScreenArtifacts::folder()
{
    const QString configured = qEnvironmentVariable("VESK_ARTIFACT_DIR");
    return configured.isEmpty() ? QDir::current().filePath(QStringLiteral("artifacts")) : configured;
}

QString ScreenArtifacts::savePicture(const QPixmap &picture, const QString &name)
{
    const QDir dir(ScreenArtifacts::folder());
    // mkpath also creates any missing parent folders.
    if (!dir.mkpath(QStringLiteral(".")))
        return {};
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    return picture.save(path, "PNG") ? path : QString();
}

QString ScreenArtifacts::saveScreenshot(QWidget *widget, const QString &name)
{
    return savePicture(widget->grab(), name);
}

QString ScreenArtifacts::saveWithPopup(QWidget *window, QWidget *popup, const QString &name)
{
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    // The popup is a window of its own, so its offset comes from both global positions. A window
    // at (100,100) and a popup at (300,250) put the popup at (200,150) in the picture.
    painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)), popup->grab());
    painter.end();
    return savePicture(picture, name);
}

} // namespace vesk::testsupport
