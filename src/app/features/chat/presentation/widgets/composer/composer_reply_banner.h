#pragma once

#include "features/chat/domain/message_entity.h"

#include <QWidget>

class QLabel;

namespace vesk {

class RoundIconButton;

// The message the next one answers, above the composer's frame: "Respondendo a <name>" and a one-line
// preview, with a button that drops the reply.
class ComposerReplyBanner : public QWidget
{
    Q_OBJECT

public:
    explicit ComposerReplyBanner(QWidget *parent = nullptr);

    void setTarget(const MessageEntity &message);
    // The preview line: the trimmed content, else a label by the message's kind.
    static QString previewOf(const MessageEntity &message);

    QString titleText() const { return _titleText; }
    QString previewText() const { return _previewText; }
    QLabel *previewLabel() const { return _preview; }
    RoundIconButton *closeButton() const { return _close; }

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QLabel *_title;
    QLabel *_preview;
    RoundIconButton *_close;
    QString _titleText;
    QString _previewText;
};

} // namespace vesk
