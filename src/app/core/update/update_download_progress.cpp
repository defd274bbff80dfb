/*
 * Shows a download's state as an 8 px styled bar above a centred, word-wrapped plain-text status
 * line. setProgress sets both in one call: it switches the bar between a busy animation and a
 * 0–1000 scale, and recolours the status for a failure.
 */
#include "update_download_progress.h"

#include "tulvane/tulvane_colors.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// 1000 steps give the bar a resolution of 0.1 %.
constexpr int kSteps = 1000;

} // namespace

UpdateDownloadProgress::UpdateDownloadProgress(QWidget *parent)
    : QWidget(parent)
    , _bar(new QProgressBar)
    , _status(new QLabel)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _bar->setObjectName(QStringLiteral("updateProgressBar"));
    _bar->setFixedHeight(8);
    _bar->setTextVisible(false);
    _bar->setStyleSheet(
        QStringLiteral("QProgressBar { background-color: %1; border: none; border-radius: 4px; }"
                       " QProgressBar::chunk { background-color: %2; border-radius: 4px; }")
            .arg(colors::border.name(), colors::accent.name()));
    column->addWidget(_bar);
    _status->setObjectName(QStringLiteral("updateStatus"));
    _status->setAlignment(Qt::AlignCenter);
    _status->setWordWrap(true);
    // Plain text shows status strings that contain markup characters literally.
    _status->setTextFormat(Qt::PlainText);
    column->addWidget(_status);
}

void UpdateDownloadProgress::setProgress(double progress, const QString &status, bool failed)
{
    // A failure hides the bar and leaves only the reason, in the failure colour at 13 px instead
    // of muted 12 px.
    _bar->setVisible(!failed);
    _status->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                               .arg((failed ? colors::failureText : colors::mutedText).name())
                               .arg(failed ? 13 : 12));
    // A range of 0..0 makes QProgressBar show a busy indicator. A positive value is clamped and
    // scaled: 0.4537 becomes 453, and 1.7 becomes 1000.
    if (progress <= 0.0) {
        _bar->setRange(0, 0);
    } else {
        _bar->setRange(0, kSteps);
        _bar->setValue(int(qBound(0.0, progress, 1.0) * kSteps));
    }
    _status->setText(status);
}

} // namespace vesk
