#pragma once

#include <QWidget>

class QVBoxLayout;

namespace vesk {

class ChatCubit;
class UploadsInFlight;

// The uploads of the open channel that have not ended: per file its name, a progress bar and the
// percentage. Hidden while there are none.
class UploadProgressList : public QWidget
{
    Q_OBJECT

public:
    explicit UploadProgressList(ChatCubit &chat, QWidget *parent = nullptr);

    // Rows shown now, as "name|percent".
    QStringList rowsShown() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();

    ChatCubit &_chat;
    UploadsInFlight &_uploads;
    QVBoxLayout *_rows;
    QString _channelId;
};

} // namespace vesk
