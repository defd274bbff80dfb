#include "update_action_buttons.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_role.h"
#include "tulvane/tulvane_spinner.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

QIcon drawnIcon(void (*draw)(QPainter &))
{
    QPixmap pixmap(QSize(40, 40));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(40.0 / 24.0, 40.0 / 24.0);
    QPen pen(colors::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    draw(painter);
    painter.end();
    return QIcon(pixmap);
}

// An arrow down onto a tray.
void drawDownload(QPainter &painter)
{
    painter.drawLine(QPointF(12, 4), QPointF(12, 15));
    painter.drawPolyline(QPolygonF({QPointF(7, 10.5), QPointF(12, 15.5), QPointF(17, 10.5)}));
    painter.drawPolyline(QPolygonF({QPointF(4, 15), QPointF(4, 20), QPointF(20, 20), QPointF(20, 15)}));
}

// A box with an arrow leaving its corner.
void drawLaunch(QPainter &painter)
{
    painter.drawPolyline(
        QPolygonF({QPointF(11, 5), QPointF(5, 5), QPointF(5, 19), QPointF(19, 19), QPointF(19, 13)}));
    painter.drawLine(QPointF(11, 13), QPointF(20, 4));
    painter.drawPolyline(QPolygonF({QPointF(14, 4), QPointF(20, 4), QPointF(20, 10)}));
}

} // namespace

UpdateActionButtons::UpdateActionButtons(QWidget *parent)
    : QWidget(parent)
    , _close(new QPushButton(QStringLiteral("Lembrar mais tarde")))
    , _update(new QPushButton(QStringLiteral("Atualizar Agora")))
    , _open(new QPushButton(QStringLiteral("Abrir Instalador")))
    , _spinner(new tulvane::TulvaneSpinner(colors::white, 16, 2.0, _update))
    , _downloadIcon(drawnIcon(drawDownload))
    , _layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    _close->setObjectName(QStringLiteral("updateCloseButton"));
    _update->setObjectName(QStringLiteral("updateNowButton"));
    _open->setObjectName(QStringLiteral("updateOpenInstallerButton"));
    tulvane::applyRole(_close, tulvane::TulvaneRole::TextButton);
    _spinner->move(14, 12);
    _spinner->hide();
    _open->setIcon(drawnIcon(drawLaunch));
    for (QPushButton *button : {_close, _update, _open}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setAutoDefault(false);
        button->setMinimumHeight(40);
        button->setIconSize(QSize(18, 18));
    }
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(10);
    connect(_close, &QPushButton::clicked, this, &UpdateActionButtons::closeClicked);
    connect(_update, &QPushButton::clicked, this, &UpdateActionButtons::updateClicked);
    connect(_open, &QPushButton::clicked, this, &UpdateActionButtons::openClicked);
    setState(false, false, false, false);
    arrange();
}

void UpdateActionButtons::setState(bool downloading, bool verifying, bool installerReady, bool installerKnown)
{
    _close->setVisible(!downloading);
    _close->setText(installerReady ? QStringLiteral("Fechar") : QStringLiteral("Lembrar mais tarde"));
    const bool offerOpen = installerReady && installerKnown;
    _update->setVisible(!offerOpen);
    // While busy: what it does, with a small spinner where the download icon was.
    const bool busy = downloading || verifying;
    if (downloading)
        _update->setText(QStringLiteral("Baixando..."));
    else if (verifying)
        _update->setText(QStringLiteral("Verificando..."));
    else
        _update->setText(QStringLiteral("Atualizar Agora"));
    _update->setIcon(busy ? QIcon() : _downloadIcon);
    _update->setEnabled(!busy);
    _update->setMinimumWidth(busy ? 150 : 0);
    _spinner->setVisible(busy);
    _open->setVisible(offerOpen);
    // Pressed while its installer is checked, it would start it a second time.
    _open->setEnabled(!busy);
    // The buttons take their new widths now: the first frame after a change (a failed download) must
    // not show the new text in the old, narrower button.
    _layout->activate();
}

void UpdateActionButtons::setCompact(bool compact)
{
    if (compact == _compact)
        return;
    _compact = compact;
    arrange();
}

void UpdateActionButtons::arrange()
{
    while (_layout->count() > 0)
        delete _layout->takeAt(0);
    if (_compact) {
        // Stacked, the main action on top.
        _layout->setDirection(QBoxLayout::TopToBottom);
        _layout->addWidget(_update);
        _layout->addWidget(_open);
        _layout->addWidget(_close);
        for (QPushButton *button : {_close, _update, _open})
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        _layout->setDirection(QBoxLayout::LeftToRight);
        _layout->addStretch(1);
        _layout->addWidget(_close);
        _layout->addWidget(_update);
        _layout->addWidget(_open);
        for (QPushButton *button : {_close, _update, _open})
            button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // The dialog sizes itself right after a switch: its layout must see the new height now, not after
    // the next layout pass.
    _layout->activate();
    updateGeometry();
}

} // namespace vesk
