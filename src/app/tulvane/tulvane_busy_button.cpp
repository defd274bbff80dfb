/*
 * A push button that swaps its label and icon for a spinner while busy. Entering busy saves the
 * text, icon and icon size, shows the busy text (if any) with a transparent placeholder icon,
 * disables the button and places the spinner. Leaving busy restores the saved values. The spinner
 * is placed again on each resize so it follows the button.
 */
#include "tulvane/tulvane_busy_button.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_spinner.h"

namespace vesk::tulvane {

TulvaneBusyButton::TulvaneBusyButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
    , _spinner(new TulvaneSpinner(colors::white, 20, 2.2, this))
{
    _spinner->hide();
}

void TulvaneBusyButton::setBusy(bool busy)
{
    // Without this guard a second setBusy(true) would save the busy text over the real label.
    if (busy == _busy)
        return;
    _busy = busy;
    if (busy) {
        _text = text();
        _icon = icon();
        _iconSize = iconSize();
        setText(_busyText);
        // An empty icon of the circle's size keeps its room beside the label.
        QPixmap room(_spinner->size() * devicePixelRatio());
        room.setDevicePixelRatio(devicePixelRatio());
        room.fill(Qt::transparent);
        setIcon(_busyText.isEmpty() ? QIcon() : QIcon(room));
        if (!_busyText.isEmpty())
            setIconSize(_spinner->size());
    } else {
        setText(_text);
        setIcon(_icon);
        setIconSize(_iconSize);
    }
    setEnabled(!busy);
    placeSpinner();
    _spinner->setVisible(busy);
}

void TulvaneBusyButton::placeSpinner()
{
    const QPoint centre = rect().center();
    if (!_busy || _busyText.isEmpty()) {
        // With no busy text, the spinner sits at the button's centre, nudged by one pixel.
        _spinner->move(centre.x() - _spinner->width() / 2 + 1, centre.y() - _spinner->height() / 2 + 1);
        return;
    }
    // Icon and label are centred together; the circle takes the icon's place at their left.
    const int labelWidth = fontMetrics().horizontalAdvance(_busyText);
    // The 4 px is the gap between circle and label. With a 20 px spinner and a 60 px label the
    // content is 84 px, so the spinner's left edge is 41 px left of the centre.
    const int contentWidth = _spinner->width() + 4 + labelWidth;
    _spinner->move(centre.x() + 1 - contentWidth / 2, centre.y() - _spinner->height() / 2 + 1);
}

void TulvaneBusyButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    placeSpinner();
}

} // namespace vesk::tulvane
