#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QUrl>

namespace vesk::tulvane {

// The multi-line field messages are typed in: Enter (and the keypad's Enter) submits, Shift+Enter
// breaks the line. It draws no border of its own, grows from one to `maxLines` lines and then
// scrolls, and pastes text as plain text; a pasted image or list of local files is handed on instead
// of inserted.
class TulvaneMessageEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TulvaneMessageEdit(QWidget *parent = nullptr);

    // The hint shown while the field is empty, on one line: elided at the end when the field is too
    // narrow for it (the toolkit's own placeholder wraps, and the field's single line cut it off).
    void setHint(const QString &hint);
    const QString &hint() const { return _hint; }

    void setMaxLines(int lines);
    int maxLines() const { return _maxLines; }
    // Lines shown without scrolling right now (1 to maxLines).
    int visibleLines() const;

    // Replaces the selection with `text` (or inserts it at the caret), leaves the caret right after it
    // and takes the focus.
    void insertAtCaret(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Enter without Shift; the text is left as it is for the receiver to take.
    void submitted();
    // Ctrl+V (or a drop) of an image without text: PNG bytes.
    void imagePasted(const QByteArray &png);
    // Ctrl+V (or a drop) of addresses naming at least one local file or folder, a file manager's copy:
    // never its paths as text.
    void filesPasted(const QList<QUrl> &urls);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int lineHeight() const;
    int heightFor(int lines) const;
    void fitToText();
    void placeHint();

    QString _hint;
    int _maxLines = 5;
    int _lines = 1;
};

} // namespace vesk::tulvane
