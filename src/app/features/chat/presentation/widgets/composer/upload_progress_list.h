#pragma once

#include "uploads_in_flight.h"

#include <QHash>
#include <QWidget>

class QVBoxLayout;

namespace vesk {

class ChatCubit;
class UploadProgressRow;

// The uploads of the open channel that have not ended and those that failed, a row each. Rows are
// kept while their upload is (so a button keeps the keyboard's focus as the bar moves). Hidden while
// there are none.
class UploadProgressList : public QWidget
{
    Q_OBJECT

public:
    explicit UploadProgressList(ChatCubit &chat, QWidget *parent = nullptr);

    // Bars shown now, as "name|percent".
    QStringList rowsShown() const;
    // The row of upload `id`, or null while it is not shown.
    UploadProgressRow *row(int id) const { return _shown.value(id); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    UploadProgressRow *addRow(const UploadsInFlight::Upload &upload);

    ChatCubit &_chat;
    UploadsInFlight &_uploads;
    QVBoxLayout *_rows;
    QHash<int, UploadProgressRow *> _shown;
    QString _channelId;
};

} // namespace vesk
