#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace vesk {

// An 8 px progress bar, moving without a value while nothing has arrived, and the status line under it;
// a failure hides the bar and shows its reason in the failure colour.
class UpdateDownloadProgress : public QWidget
{
    Q_OBJECT

public:
    explicit UpdateDownloadProgress(QWidget *parent = nullptr);

    void setProgress(double progress, const QString &status, bool failed = false);

    QProgressBar *bar() const { return _bar; }
    QLabel *statusLabel() const { return _status; }

private:
    QProgressBar *_bar;
    QLabel *_status;
};

} // namespace vesk
