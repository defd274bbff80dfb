#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QPlainTextEdit;

namespace vesk {

class ChatCubit;
struct MessageEntity;
namespace tulvane {
class TulvaneModalLayer;
}

// Changes the text of one of the user's recent messages. In the field Enter (and the keypad's Enter)
// saves, Shift+Enter breaks the line, Escape closes. Saving sends the trimmed text when it differs from
// the message's; the list changes when the server reports the edit.
class EditMessageDialog : public QWidget
{
    Q_OBJECT
public:
    // Opens over the window of `context`, with the caller's chat holder.
    static tulvane::TulvaneModalLayer *show(QWidget *context, ChatCubit &cubit, const MessageEntity &message);

    QPlainTextEdit *field() const { return _field; }
    void save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EditMessageDialog(ChatCubit &cubit, const MessageEntity &message);
    void close();
    void fitHeight();
    void styleField(bool focused);

    QPointer<ChatCubit> _cubit;
    QString _messageId;
    QString _content;
    QString _conversation;
    QPlainTextEdit *_field;
};

} // namespace vesk
