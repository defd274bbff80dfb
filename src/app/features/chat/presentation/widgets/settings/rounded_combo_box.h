#pragma once

#include <QComboBox>

namespace vesk {

// A drop-down drawn as one rounded box: its style sheet leaves the drop-down area bare, and the arrow is
// a chevron painted inside the box's right padding. The style's own arrow button is square and covered
// the box's rounded right end.
class RoundedComboBox : public QComboBox
{
    Q_OBJECT

public:
    // `arrow` is the chevron's colour.
    explicit RoundedComboBox(const QColor &arrow, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _arrow;
};

} // namespace vesk
