#pragma once

#include <QScrollArea>

namespace vesk {

// A frameless, transparent scroll area for sheet content: it asks for the whole height of what it
// holds, so a sheet is as tall as its content until the window runs out, and scrolls after that.
class SheetScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit SheetScrollArea(QWidget *content, QWidget *parent = nullptr);

    QSize sizeHint() const override;
};

} // namespace vesk
