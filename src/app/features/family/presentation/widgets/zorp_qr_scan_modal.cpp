/*
 * Builds the add-friend sheet and sends its request. The viewfinder is only shown. A typed tag
 * reaches submit either by Enter in the field or by the send button. submit trims the text, asks
 * the family holder to store a request for the member, closes the enclosing layer, and then shows
 * a success notice, or the holder's error, over the window. show builds the sheet, makes its field
 * the first focus and opens it as a bottom sheet over the window of `over`.
 */
#include "zorp_qr_scan_modal.h"

#include "core/platform/platform_haptics_service.h"
#include "family_icons.h"
#include "family_style.h"
#include "features/family/presentation/family_cubit.h"
#include "scan_viewfinder.h"
#include "sheet_scroll_area.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_family_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_sheet_handle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// Makes a 1 px rule in the border colour. Two of them with stretch 1 flank the "ou" label and keep
// it centred.
QFrame *thinLine()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: %1;").arg(family::css(colors::border)));
    return line;
}

} // namespace

// The viewfinder and the field are created without a parent. They become part of the content when
// they are added to the column.
ZorpQrScanModal::ZorpQrScanModal(FamilyCubit &family, const ZorpFamilyMemberEntity &member, QWidget *parent)
    : QWidget(parent)
    , _family(family)
    , _member(member)
    , _viewfinder(new ScanViewfinder)
    , _field(new QLineEdit)
{
    setObjectName(QStringLiteral("friendAddSheet"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 24);
    column->setSpacing(14);
    column->addWidget(new tulvane::TulvaneSheetHandle(40, colors::idleBorder), 0, Qt::AlignHCenter);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(FamilyIcons::qrScanner(colors::skyBlue).pixmap(QSize(24, 24), devicePixelRatioF()));
    titleRow->addWidget(icon);
    titleRow->addWidget(
        family::label(QStringLiteral("Adicionar Amigo com QR Code"), 18, QFont::Bold, colors::white));
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    column->addWidget(family::label(QStringLiteral("Aponte para o QR Code no celular do seu amigo:"), 14,
                                    QFont::Normal, colors::mutedText, true));
    column->addWidget(_viewfinder);

    auto *separator = new QHBoxLayout;
    separator->setSpacing(10);
    separator->addWidget(thinLine(), 1);
    separator->addWidget(family::label(QStringLiteral("ou digite a Vesk Tag (@apelido)"), 13, QFont::Medium,
                                       colors::mutedText));
    separator->addWidget(thinLine(), 1);
    column->addLayout(separator);

    _field->setObjectName(QStringLiteral("friendTagField"));
    _field->setPlaceholderText(QStringLiteral("Digite a Vesk Tag (ex: @nome)"));
    // Puts the at-sign icon inside the field, before the text.
    _field->addAction(FamilyIcons::at(colors::skyBlue), QLineEdit::LeadingPosition);
    _field->setFont(tulvane::TulvaneFonts::font(15));
    _field->setMinimumHeight(48);
    _field->setStyleSheet(QStringLiteral("QLineEdit#friendTagField { background-color: %1; color: %2;"
                                         " border: 1px solid %3; border-radius: 14px; padding: 4px 10px; }"
                                         "QLineEdit#friendTagField:focus { border: 2px solid %4; }")
                              .arg(family::css(colors::page), family::css(colors::white),
                                   family::css(colors::border), family::css(colors::skyBlue)));
    column->addWidget(_field);
    _send = family::filledButton(QStringLiteral("Pedir Autorização aos Pais"),
                                 FamilyIcons::send(colors::white), colors::familyBlue, colors::white, 14, 50);
    _send->setObjectName(QStringLiteral("friendSendButton"));
    column->addWidget(_send);
    // The content sits in a scroll area, so on a short window the send button can still be
    // scrolled into view.
    outer->addWidget(new SheetScrollArea(content));

    // Enter and the button both send whatever the field holds at that moment.
    connect(_field, &QLineEdit::returnPressed, this, [this] { submit(_field->text()); });
    connect(_send, &QPushButton::clicked, this, [this] { submit(_field->text()); });
}

tulvane::TulvaneModalLayer *ZorpQrScanModal::show(QWidget *over, FamilyCubit &family,
                                                  const ZorpFamilyMemberEntity &member)
{
    tulvane::TulvaneLayerOptions options;
    options.surface = colors::qrSheetBackground;
    options.cornerRadius = 28;
    options.sheetMaxHeightFraction = 1.0;
    auto *sheet = new ZorpQrScanModal(family, member);
    // The field gets the first focus, so typing can start without a click.
    options.initialFocus = sheet->field();
    return tulvane::TulvaneOverlay::of(over).showBottomSheet(sheet, options);
}

void ZorpQrScanModal::submit(const QString &text)
{
    // Text that is empty or only spaces, such as "   ", does nothing: no request is made and the
    // sheet stays open.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    PlatformHapticsService::instance().lightImpact();
    // Taken before the layer is dismissed. The notice is shown over that window after the sheet
    // has closed.
    QWidget *window = this->window();
    // The result is taken before the sheet closes, and it alone decides which notice follows.
    const bool stored = _family.requestFriendshipViaQrOrTag(_member.id, _member.name, trimmed);
    if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
        layer->dismiss(0);
    if (stored) {
        tulvane::TulvaneOverlay::of(window).showSnackbar(tulvane::TulvaneNotice(
            QStringLiteral("Pedido registrado neste aparelho: ") + trimmed
                + QStringLiteral(". Um responsável precisa aprová-lo no Vesk Família."),
            tulvane::TulvaneNotice::Kind::Success, 4000, colors::successSurface));
    } else {
        // When the holder has no error message, the failure notice is given an empty QString.
        tulvane::TulvaneOverlay::of(window).showSnackbar(tulvane::TulvaneNotice(
            _family.state().errorMessage.value_or(QString()), tulvane::TulvaneNotice::Kind::Failure));
    }
}

} // namespace vesk
