#pragma once

#include <QString>

class QPixmap;
class QWidget;

namespace vesk::testsupport {

// Screenshots of screens under test, kept as PNG files for review.
class ScreenArtifacts
{
public:
    // The folder the test run keeps artefacts in: $VESK_ARTIFACT_DIR (set by ctest), or "artifacts"
    // under the working folder when the suite runs on its own.
    static QString folder();
    // Saves widget->grab() as <folder>/<name>.png and returns the path, or an empty string on failure.
    static QString saveScreenshot(QWidget *widget, const QString &name);
    // Saves a picture taken earlier (a frame grabbed at one moment of a flow) the same way.
    static QString savePicture(const QPixmap &picture, const QString &name);
    // Saves `window` with `popup` (a menu, a tool tip: a window of its own) drawn over it where it
    // stands on the screen, as the user sees both.
    static QString saveWithPopup(QWidget *window, QWidget *popup, const QString &name);
};

} // namespace vesk::testsupport
