/*
 * Builds a read-only sheet for one member. It shows a QR code of the member's friend payload with
 * a soft glow, a pill with the member's tag and a copy button, a note on how friend requests go,
 * and a "Pronto" button. Copying places the tag on the clipboard, gives a selection haptic and
 * shows a short notice. "Pronto" dismisses the enclosing layer. show wraps a new sheet in a bottom
 * sheet over the window of `over`.
 */
#include "zorp_qr_view_modal.h"

#include "core/platform/platform_haptics_service.h"
#include "family_icons.h"
#include "family_style.h"
#include "qr_code_view.h"
#include "sheet_scroll_area.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_family_colors.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_sheet_handle.h"

#include <QClipboard>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

ZorpQrViewModal::ZorpQrViewModal(const ZorpFamilyMemberEntity &member, QWidget *parent)
    : QWidget(parent)
    , _member(member)
    , _qr(new QrCodeView(200, 16, 24))
{
    setObjectName(QStringLiteral("friendQrSheet"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 8, 24, 32);
    column->setSpacing(14);
    column->addWidget(new tulvane::TulvaneSheetHandle(40, colors::idleBorder), 0, Qt::AlignHCenter);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addStretch(1);
    // The avatar is shown as label text at 26 px, beside the title.
    titleRow->addWidget(family::label(member.avatar, 26, QFont::Normal, colors::white));
    // Whose code this is, whole: a long name wraps.
    QLabel *title = family::label(QStringLiteral("QR Code de ") + tulvane::isolatedName(member.name), 18,
                                  QFont::Bold, colors::white, true);
    title->setObjectName(QStringLiteral("friendQrTitle"));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    QLabel *hint
        = family::label(QStringLiteral("Peça para seu amigo apontar a câmera do Vesk dele para este código:"),
                        14, QFont::Normal, colors::mutedText, true);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);

    // The code is drawn from the member's friend payload, so whatever scans it reads that payload
    // and not the tag shown below.
    _qr->setText(member.friendQrPayload());
    // A shadow with zero offset becomes an even halo around the code. It uses sky blue at 35 %
    // opacity with a blur radius of 28.
    auto *glow = new QGraphicsDropShadowEffect(_qr);
    QColor glowColour = colors::skyBlue;
    glowColour.setAlphaF(0.35f);
    glow->setColor(glowColour);
    glow->setBlurRadius(28);
    glow->setOffset(0, 0);
    _qr->setGraphicsEffect(glow);
    column->addWidget(_qr, 0, Qt::AlignHCenter);

    QFrame *pill = family::card("friendTagPill", colors::page, colors::skyBlue, 20, 1);
    auto *pillRow = new QHBoxLayout(pill);
    // The right margin is only 4, so the copy button sits close to the pill's rounded edge.
    pillRow->setContentsMargins(14, 4, 4, 4);
    pillRow->setSpacing(8);
    auto *atIcon = new QLabel;
    atIcon->setPixmap(FamilyIcons::at(colors::skyBlue).pixmap(QSize(18, 18), devicePixelRatioF()));
    pillRow->addWidget(atIcon);
    // The pill shows the same effectiveZorpTag value that copyTag puts on the clipboard.
    QLabel *tag = family::label(member.effectiveZorpTag(), 16, QFont::Bold, colors::skyBlue);
    tag->setObjectName(QStringLiteral("friendQrTag"));
    pillRow->addWidget(tag);
    _copy = family::iconButton(FamilyIcons::copy(colors::white), QStringLiteral("Copiar Vesk Tag"), 36, 18);
    _copy->setObjectName(QStringLiteral("friendQrCopy"));
    pillRow->addWidget(_copy);
    column->addWidget(pill, 0, Qt::AlignHCenter);

    auto *noteRow = new QHBoxLayout;
    noteRow->setSpacing(8);
    auto *shield = new QLabel;
    shield->setPixmap(FamilyIcons::shield(colors::emerald).pixmap(QSize(20, 20), devicePixelRatioF()));
    noteRow->addWidget(shield, 0, Qt::AlignTop);
    QLabel *note
        = family::label(QStringLiteral("Seu amigo pode digitar esta Vesk Tag no Vesk dele; o pedido fica "
                                       "guardado no aparelho dele. Nesta versão a amizade não chega a ser "
                                       "liberada: a aprovação da outra família não tem como chegar."),
                        13, QFont::Normal, colors::nearWhite, true);
    note->setObjectName(QStringLiteral("friendQrNote"));
    noteRow->addWidget(note, 1);
    column->addLayout(noteRow);

    _done
        = family::filledButton(QStringLiteral("Pronto"), QIcon(), colors::familyBlue, colors::white, 14, 48);
    _done->setObjectName(QStringLiteral("friendQrDone"));
    column->addWidget(_done);
    outer->addWidget(new SheetScrollArea(content));

    connect(_copy, &QToolButton::clicked, this, &ZorpQrViewModal::copyTag);
    // "Pronto" dismisses the layer only when the sheet sits inside one; otherwise a click does
    // nothing.
    connect(_done, &QPushButton::clicked, this, [this] {
        if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
            layer->dismiss(0);
    });
}

tulvane::TulvaneModalLayer *ZorpQrViewModal::show(QWidget *over, const ZorpFamilyMemberEntity &member)
{
    tulvane::TulvaneLayerOptions options;
    options.surface = colors::qrSheetBackground;
    options.cornerRadius = 28;
    options.sheetMaxHeightFraction = 1.0;
    // Unlike the scan sheet, this one sets no first focus and needs no holder; it draws only from
    // the member it is given.
    return tulvane::TulvaneOverlay::of(over).showBottomSheet(new ZorpQrViewModal(member), options);
}

void ZorpQrViewModal::copyTag()
{
    // The tag is read from the stored member each time, so the copied text always matches the
    // label.
    const QString tag = _member.effectiveZorpTag();
    QGuiApplication::clipboard()->setText(tag);
    PlatformHapticsService::instance().selectionClick();
    // The notice is shown over this widget's window, with the tag named in the text.
    tulvane::TulvaneOverlay::of(this).showSnackbar(
        tulvane::TulvaneNotice(QStringLiteral("Vesk Tag ") + tag + QStringLiteral(" copiada!"),
                               tulvane::TulvaneNotice::Kind::Info, 2000, colors::familyBlue));
}

} // namespace vesk
