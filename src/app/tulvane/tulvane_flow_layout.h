#pragma once

#include <QLayout>
#include <QList>

namespace vesk::tulvane {

// Lays its items out in rows, left to right, starting a new row where the width runs out. Each row is
// placed at the layout's horizontal alignment: left by default, centred, or spread evenly (justified).
class TulvaneFlowLayout : public QLayout
{
public:
    TulvaneFlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent = nullptr);
    ~TulvaneFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in `rect` (or only measures) and returns the height used.
    int arrange(const QRect &rect, bool place) const;

    QList<QLayoutItem *> _items;
    int _hSpacing;
    int _vSpacing;
};

} // namespace vesk::tulvane
