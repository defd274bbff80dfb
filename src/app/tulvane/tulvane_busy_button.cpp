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
    if (busy == _busy)
        return;
    _busy = busy;
    if (busy) {
        _text = text();
        _icon = icon();
        setText(QString());
        setIcon(QIcon());
    } else {
        setText(_text);
        setIcon(_icon);
    }
    setEnabled(!busy);
    _spinner->setVisible(busy);
}

void TulvaneBusyButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
}

} // namespace vesk::tulvane
