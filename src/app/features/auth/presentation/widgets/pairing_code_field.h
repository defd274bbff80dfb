#pragma once

#include <QLineEdit>

namespace vesk {

// The pairing code's field: centred letters, with its hint shown until the first character also while
// the field has focus (Qt hides the hint of a focused centred field, and this one takes focus at once).
class PairingCodeField : public QLineEdit
{
    Q_OBJECT

public:
    explicit PairingCodeField(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vesk
