#pragma once

#include "composer_icons.h"

#include <QWidget>

namespace vesk {

class RoundIconButton;

// The head of the composer's bottom sheets: an icon, a title and a close button.
class SheetHeader : public QWidget
{
    Q_OBJECT

public:
    SheetHeader(ComposerIcons::Glyph glyph, const QColor &iconColour, const QString &title,
                QWidget *parent = nullptr);

    RoundIconButton *closeButton() const { return _close; }

Q_SIGNALS:
    void closeRequested();

private:
    RoundIconButton *_close;
};

} // namespace vesk
