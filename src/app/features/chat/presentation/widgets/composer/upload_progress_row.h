#pragma once

#include "uploads_in_flight.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vesk {

class RoundIconButton;

// One upload of the channel: its name, a bar and the percentage with a button that cancels it while it
// runs, a word when no byte has moved for a while; once failed, the error with "Tentar novamente" and a
// button that discards it.
class UploadProgressRow : public QWidget
{
    Q_OBJECT

public:
    explicit UploadProgressRow(const UploadsInFlight::Upload &upload, QWidget *parent = nullptr);

    void apply(const UploadsInFlight::Upload &upload);
    int uploadId() const { return _id; }
    // The word under the bar: the stall notice or the failure; empty while it moves.
    QString statusText() const;

    static QString stallNotice();

Q_SIGNALS:
    void cancelRequested(int id);
    void retryRequested(int id);
    void discardRequested(int id);

private:
    int _id;
    QString _fileName;
    QLabel *_name;
    QProgressBar *_bar;
    QLabel *_percent;
    RoundIconButton *_cancel;
    QPushButton *_retry;
    RoundIconButton *_discard;
    QLabel *_status;
};

} // namespace vesk
