/*
 * Builds the small shared style pieces by writing Qt style sheets, fonts and palettes onto widgets
 * it either creates or is handed. pill is assembled from rgba and label, so its tint and caption
 * follow the same colour and font rules as any other label here. fillButton also hooks the Enter
 * key to clicks through clickOnEnter.
 */
#include "screen_style.h"

#include "enter_clicks.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

namespace vesk::screenStyle {

namespace colors = tulvane::colors;

QString rgba(QColor colour, qreal alpha)
{
    // Only red, green and blue are taken from `colour`, so its own alpha is dropped. The alpha is
    // written with two decimals; for example, 0.3 becomes "rgba(r, g, b, 0.30)".
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(QString::number(alpha, 'f', 2));
}

QWidget *pill(const QString &text, const QColor &tone, const QPixmap &icon, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("pill"));
    // The object-name selector restricts the rounded border and fill to the frame itself, so the
    // picture and caption labels inside it do not inherit them.
    frame->setStyleSheet(
        QStringLiteral("#pill { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(rgba(tone, 0.15), rgba(tone, 0.3)));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 4, 12, 4);
    row->setSpacing(6);
    // A null pixmap adds no picture label, so the caption starts right at the left margin of 10.
    if (!icon.isNull()) {
        auto *picture = new QLabel(frame);
        picture->setPixmap(icon);
        row->addWidget(picture);
    }
    // lighter(130) raises the text about 30% above the tone, so it stands out against the 15% tint
    // of that same tone behind it.
    QLabel *caption = label(text, 12, QFont::DemiBold, tone.lighter(130), frame);
    caption->setObjectName(QStringLiteral("pillText"));
    row->addWidget(caption);
    return frame;
}

QLabel *label(const QString &text, int pixelSize, QFont::Weight weight, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain format shows markup characters in `text` literally instead of rendering them as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(tulvane::TulvaneFonts::font(pixelSize, weight));
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(colour.name()));
    return label;
}

void fillBackground(QWidget *widget, const QColor &colour)
{
    // Without autoFillBackground the palette's Window colour is never painted, so whatever lies
    // behind would show through.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

void fillButton(QPushButton *button, const QColor &fill, const QColor &ink)
{
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(tulvane::TulvaneFonts::font(13, QFont::DemiBold));
    // %1 fills both the background and the 2px border, so the border is invisible until hover or
    // focus recolours it. Its width never changes, so the button never shifts. Hover lightens both
    // by 12%.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: 2px solid %1;"
                       " border-radius: 12px; padding: 8px 16px; }"
                       "QPushButton:hover { background-color: %3; border-color: %3; }"
                       "QPushButton:focus { border-color: %4; }")
            .arg(fill.name(), ink.name(), fill.lighter(112).name(), colors::nearWhite.name()));
    clickOnEnter(button);
}

} // namespace vesk::screenStyle
