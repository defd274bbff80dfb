#pragma once

#include "features/chat/presentation/widgets/fx/fx_banner_style.h"

#include <QPixmap>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vesk {

// The rounded panel every effect shows centred at the top: icon, title in capitals and buttons. Its
// buttons are real push buttons (Tab reaches them, Space presses them) that never take the focus on
// a click, so an effect never steals it.
class FxBanner : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTop = 24;

    explicit FxBanner(const FxBannerStyle &style, QWidget *parent = nullptr);

    // A second line under the title, as plain text.
    QLabel *addSubtitle(const QString &text, const QColor &colour, int px);
    QPushButton *addButton(const FxButtonStyle &style);

    QLabel *titleLabel() const { return _title; }
    QList<QPushButton *> buttons() const { return _buttons; }

    // Centred horizontally in `area` (in the parent's coordinates), its top 24 px below the area's top.
    void placeIn(const QRect &area, const QPoint &offset = {});

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect panelRect() const;

    FxBannerStyle _style;
    QLabel *_title;
    QVBoxLayout *_texts;
    QHBoxLayout *_row;
    QList<QPushButton *> _buttons;
    QPixmap _picture;
    QSize _pictureFor;
};

} // namespace vesk
