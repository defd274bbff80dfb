#pragma once

#include <QListView>

namespace vesk {

class MediaImageCache;

// The dialogs' short person lists: as tall as their rows up to `maxHeight`, then scrolling. A click on
// a row (or on its action button, when the row has one) and Space or Enter on the current row emit
// chosen().
class PersonListView : public QListView
{
    Q_OBJECT

public:
    explicit PersonListView(int maxHeight, QWidget *parent = nullptr);

    // Rows show the photos of their PhotoRole from `cache`, repainted as they arrive.
    void showPhotosFrom(MediaImageCache *cache);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void chosen(const QModelIndex &index);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int _maxHeight;
};

} // namespace vesk
