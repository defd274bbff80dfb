#pragma once

#include <QScrollArea>

namespace vesk {

// A scroll area that asks for its whole content's size, so a dialog is as tall as it needs and scrolls
// only when the window is too small for it.
class FittingScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit FittingScrollArea(QWidget *content, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace vesk
