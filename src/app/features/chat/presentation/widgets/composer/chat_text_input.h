#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

class QVBoxLayout;

namespace vesk {

class RoundIconButton;
namespace tulvane {
class TulvaneMessageEdit;
}

// The left part of the composer's row: the attach button, the emoji button and the field the message
// is typed in (Enter sends, Shift+Enter breaks the line). The composer owns what is done with them.
class ChatTextInput : public QWidget
{
    Q_OBJECT

public:
    explicit ChatTextInput(QWidget *parent = nullptr);

    // "Mensagem para #geral..." in a company, "Mensagem para Bia..." in the personal space.
    void setHint(const QString &channelName, bool personal);
    static QString hintFor(const QString &channelName, bool personal);

    // Puts `emoji` in place of the selection (or at the caret), caret right after it, focus in the field.
    void insertEmoji(const QString &emoji);

    tulvane::TulvaneMessageEdit *field() const { return _field; }
    RoundIconButton *attachButton() const { return _attach; }
    RoundIconButton *emojiButton() const { return _emoji; }

Q_SIGNALS:
    void sendRequested();
    void attachRequested();
    void emojiRequested();
    void textChanged(const QString &text);
    void imagePasted(const QByteArray &png);
    void filesPasted(const QList<QUrl> &urls);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void centreField();

    RoundIconButton *_attach;
    RoundIconButton *_emoji;
    tulvane::TulvaneMessageEdit *_field;
    QVBoxLayout *_fieldBox;
};

} // namespace vesk
