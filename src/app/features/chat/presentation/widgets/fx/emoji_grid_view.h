#pragma once

#include <QListView>

class QStringListModel;

namespace vesk {

// A grid of emojis, seven square cells a row, 6 px apart, scrolling down. A click, Enter or Space on
// a cell chooses its emoji; the arrow keys move between cells.
class EmojiGridView : public QListView
{
    Q_OBJECT

public:
    EmojiGridView(const QStringList &emojis, QWidget *parent = nullptr);

    QStringList emojis() const;
    // The cell's rectangle in the viewport, for pointer tests.
    QRect cellRect(int row) const;

Q_SIGNALS:
    void emojiChosen(const QString &emoji);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(const QModelIndex &index);

    QStringListModel *_model;
};

} // namespace vesk
