/*
 * Builds a scrollable bottom sheet of protection toggles for one family member, editing a working
 * copy that starts from member.privacySettings. Each tile is tied to one bool member pointer at
 * the same index of _tiles and _flags. A toggle writes its flag into the copy, and refresh()
 * pushes the whole copy back into every tile, which lets the defaults button reset them all at
 * once. Save hands the copy to FamilyCubit::updateMemberPrivacySettings, dismisses the enclosing
 * modal layer, then reports success or the cubit's error in a snackbar.
 */
#include "member_privacy_sheet.h"

#include "core/platform/platform_haptics_service.h"
#include "family_icons.h"
#include "family_style.h"
#include "features/family/presentation/family_cubit.h"
#include "privacy_toggle_tile.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_family_colors.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_sheet_handle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// The directory tile's description follows its own flag, so refresh() recomputes it whenever the
// working copy changes.
QString directoryText(bool on)
{
    return on ? QStringLiteral("Preferência guardada: aparecer na busca pública por @apelido")
              : QStringLiteral("Preferência guardada: ficar fora da busca, amizades só pelo QR Code");
}

// Returns an unparented row holding an 18 px icon rendered at a device pixel ratio of 2.0 and a
// bold wrapping title; the layout it is added to takes it over.
QWidget *sectionHeader(const QIcon &icon, const QString &title)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    // The 8 px top margin separates each heading from the tile above it.
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(8);
    auto *glyph = new QLabel;
    glyph->setPixmap(icon.pixmap(QSize(18, 18), 2.0));
    row->addWidget(glyph);
    QLabel *text = family::label(title, 14, QFont::Bold, colors::white, true);
    text->setObjectName(QStringLiteral("privacySection"));
    row->addWidget(text, 1);
    return header;
}

} // namespace

MemberPrivacySheet::MemberPrivacySheet(FamilyCubit &family, const ZorpFamilyMemberEntity &member,
                                       QWidget *parent)
    : QWidget(parent)
    , _family(family)
    , _member(member)
    , _working(member.privacySettings)
{
    setObjectName(QStringLiteral("memberPrivacySheet"));
    // The role decides which tiles and wording appear: the friend-approval tile only for a child
    // or teen, and senior wording on the first tile.
    const bool child = member.role == ZorpAccountRoleEnum::dependentChild;
    const bool teen = member.role == ZorpAccountRoleEnum::dependentTeen;
    const bool senior = member.role == ZorpAccountRoleEnum::dependentSenior;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 4, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new tulvane::TulvaneSheetHandle(42, colors::idleBorder), 0, Qt::AlignHCenter);

    // Everything that scrolls goes into content, which becomes the scroll area's widget further
    // down.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("privacyContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(22, 8, 22, 16);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(family::sheetBadge(FamilyIcons::shield(colors::skyBlue)));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        family::label(QStringLiteral("Privacidade & Proteção"), 19, QFont::Bold, colors::white, true));
    QLabel *who
        = family::label(tulvane::isolatedName(member.name) + QStringLiteral(" • ") + roleCaption(member.role),
                        13, QFont::DemiBold, colors::skyBlue, true);
    who->setObjectName(QStringLiteral("privacyWho"));
    titles->addWidget(who);
    header->addLayout(titles, 1);
    column->addLayout(header);
    column->addWidget(
        family::label(QStringLiteral("Preferências de comunicação, localização e mídia desta conta "
                                     "vinculada. Elas ficam guardadas neste aparelho; nesta versão nenhuma "
                                     "delas é aplicada:"),
                      13, QFont::Normal, colors::mutedText, true));

    using P = ZorpMemberPrivacySettingsEntity;
    // Headings are added to the column now, but addTile only parents each tile to content; the
    // loop below puts the tiles into the column.
    column->addWidget(
        sectionHeader(FamilyIcons::lock(colors::skyBlue), QStringLiteral("Segurança & Contatos")));
    addTile(
        content,
        senior ? QStringLiteral("Escudo Anti-Golpe (Bloquear Desconhecidos)")
               : QStringLiteral("Bloquear Mensagens e Chamadas Estranhas"),
        senior ? QStringLiteral("Preferência guardada: só contatos cadastrados ligarem ou enviarem mensagens "
                                "para o idoso")
               : QStringLiteral("Preferência guardada: só contatos da família enviarem mensagens para a "
                                "criança"),
        &P::blockUnknownCallersAndDms);
    // Only a child or teen gets this tile, which is why the first section holds three tiles for
    // them and two for everyone else.
    if (child || teen)
        addTile(content, QStringLiteral("Aprovação dos Pais para Novos Amigos"),
                QStringLiteral("Pedidos de amizade por QR Code ou Vesk Tag esperam a autorização dos pais "
                               "neste aparelho"),
                &P::requireDoubleHandshakeForFriends);
    addTile(content, QStringLiteral("Busca Global por Vesk Tag"),
            directoryText(_working.allowPublicDirectorySearch), &P::allowPublicDirectorySearch);
    // The tile just made is the last one in _tiles; refresh() uses this pointer to rewrite its
    // description.
    _directory = _tiles.last();
    column->addWidget(sectionHeader(FamilyIcons::locationPin(colors::skyBlue),
                                    QStringLiteral("Localização & Monitoramento Familiar")));
    addTile(content, QStringLiteral("Compartilhar Localização com Responsáveis"),
            QStringLiteral("Preferência guardada: os gestores verem a última localização registrada"),
            &P::shareRealtimeLocation);
    addTile(content, QStringLiteral("Alerta de Bateria Fraca (< 15%)"),
            QStringLiteral("Preferência guardada: avisar os gestores quando a bateria estiver fraca"),
            &P::notifyLowBatteryToManagers);
    column->addWidget(
        sectionHeader(FamilyIcons::shield(colors::skyBlue), QStringLiteral("Mídia & Emergência SOS")));
    addTile(content, QStringLiteral("Restringir Mídias e Arquivos Externos"),
            QStringLiteral("Preferência guardada: não baixar sozinho fotos e vídeos de novos colegas"),
            &P::restrictMediaAttachments);
    addTile(content, QStringLiteral("Gravação Automática de Áudio no SOS"),
            QStringLiteral("Preferência guardada: gravar áudio do microfone quando o SOS for acionado"),
            &P::autoRecordAudioOnSos);
    // Tiles were made in order; place them under their headings.
    int tile = 0;
    // Tile counts per section, in the same order the tiles were created above.
    const QList<int> perSection {child || teen ? 3 : 2, 2, 2};
    int insertAt = 3; // header row, text, first heading
    // For a child, tiles go to 3, 4 and 5. The second heading has moved to 6 and is skipped, the
    // next two go to 7 and 8, the third heading sits at 9, and the last two go to 10 and 11.
    for (int section = 0; section < perSection.size(); ++section) {
        for (int i = 0; i < perSection[section]; ++i)
            column->insertWidget(insertAt++, _tiles[tile++]);
        ++insertAt; // the next heading
    }
    // The stretch keeps the tiles at the top when the content is shorter than the viewport.
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("privacyScroll"));
    // A resizable widget follows the viewport's width, so with the horizontal bar off the labels
    // wrap instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area and the widget inside its viewport are made transparent so the sheet's
    // surface colour shows through.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea#privacyScroll, QScrollArea#privacyScroll > QWidget > QWidget"
                       " { background: transparent; }"));
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // A QBoxLayout, not a QHBoxLayout, so resizeEvent can switch its direction.
    _footer = new QBoxLayout(QBoxLayout::LeftToRight);
    _footer->setContentsMargins(22, 10, 22, 18);
    _defaults = family::textButton(QStringLiteral("Padrões Recomendados"),
                                   FamilyIcons::refresh(colors::accent), colors::accent);
    _defaults->setObjectName(QStringLiteral("privacyDefaults"));
    _save = family::filledButton(QStringLiteral("Salvar Alterações"), FamilyIcons::check(colors::page),
                                 colors::skyBlue, colors::page, 12, 44);
    _save->setObjectName(QStringLiteral("privacySave"));
    _footer->addWidget(_defaults);
    _footer->addStretch(1);
    _footer->addWidget(_save);
    outer->addLayout(_footer);

    // Replaces the whole working copy with the role's defaults and resyncs the tiles; nothing is
    // stored until Save.
    connect(_defaults, &QPushButton::clicked, this, [this] {
        PlatformHapticsService::instance().selectionClick();
        _working = ZorpMemberPrivacySettingsEntity::defaultForRole(_member.role);
        refresh();
    });
    connect(_save, &QPushButton::clicked, this, &MemberPrivacySheet::save);
}

void MemberPrivacySheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A window too narrow for the footer's two buttons side by side takes them one above the other.
    const QMargins margins = _footer->contentsMargins();
    // The width both buttons need in one row. For example, hints of 180 and 200 px with 6 px
    // spacing need 22 + 180 + 6 + 200 + 22 = 430 px, and anything narrower stacks them.
    const int row = margins.left() + _defaults->sizeHint().width() + _footer->spacing()
        + _save->sizeHint().width() + margins.right();
    _footer->setDirection(width() < row ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

tulvane::TulvaneModalLayer *MemberPrivacySheet::show(QWidget *over, FamilyCubit &family,
                                                     const ZorpFamilyMemberEntity &member)
{
    tulvane::TulvaneLayerOptions options;
    options.surface = colors::privacySheetBackground;
    options.cornerRadius = 24;
    options.sheetHeightFraction = 0.84;
    options.sheetMinHeightFraction = 0.5;
    options.sheetMaxHeightFraction = 0.95;
    // The sheet keeps its own copy of member, so later changes to the caller's entity do not reach
    // it.
    return tulvane::TulvaneOverlay::of(over).showBottomSheet(new MemberPrivacySheet(family, member), options);
}

// Owner and manager fall through to the generic caption, as does any value outside the listed
// cases.
QString MemberPrivacySheet::roleCaption(ZorpAccountRoleEnum role)
{
    switch (role) {
    case ZorpAccountRoleEnum::dependentChild:
        return QStringLiteral("Criança (Supervisão Máxima)");
    case ZorpAccountRoleEnum::dependentTeen:
        return QStringLiteral("Adolescente (Autonomia Orientada)");
    case ZorpAccountRoleEnum::dependentSenior:
        return QStringLiteral("Sênior (Acessibilidade & Cuidado)");
    case ZorpAccountRoleEnum::owner:
    case ZorpAccountRoleEnum::manager:
        break;
    }
    return QStringLiteral("Dependente");
}

// The tile and its flag are appended together, so _tiles[i] and _flags[i] always name the same
// setting. The tile starts from the working copy's current value.
void MemberPrivacySheet::addTile(QWidget *host, const QString &title, const QString &description,
                                 bool ZorpMemberPrivacySettingsEntity::*flag)
{
    auto *tile = new PrivacyToggleTile(title, description, _working.*flag, host);
    _tiles.append(tile);
    _flags.append(flag);
    connect(tile, &PrivacyToggleTile::toggled, this, [this, flag](bool on) {
        PlatformHapticsService::instance().selectionClick();
        // Only this flag changes; refresh() then resyncs every tile and the directory description
        // from the copy.
        _working.*flag = on;
        refresh();
    });
}

// setValue blocks each tile's switch signals, so rewriting all the tiles here does not re-enter
// the toggled handlers.
void MemberPrivacySheet::refresh()
{
    for (qsizetype i = 0; i < _tiles.size(); ++i)
        _tiles[i]->setValue(_working.*(_flags[i]));
    // _directory is set in the constructor, which always creates the directory tile, so it is
    // never null here.
    _directory->setDescription(directoryText(_working.allowPublicDirectorySearch));
}

void MemberPrivacySheet::save()
{
    PlatformHapticsService::instance().selectionClick();
    // The window is taken before the layer is dismissed, so the snackbar goes to the window that
    // held the sheet.
    QWidget *window = this->window();
    const bool stored = _family.updateMemberPrivacySettings(_member.id, _working);
    // The sheet closes whether or not the store succeeded; if it is not inside a modal layer,
    // nothing is dismissed.
    if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
        layer->dismiss(1);
    if (stored) {
        tulvane::TulvaneOverlay::of(window).showSnackbar(
            tulvane::TulvaneNotice(QStringLiteral("Configurações de privacidade de ")
                                       + tulvane::isolatedName(_member.name) + QStringLiteral(" salvas!"),
                                   tulvane::TulvaneNotice::Kind::Success, 4000, colors::successSurface));
    } else {
        // On failure the snackbar shows the cubit's error message, or an empty text when the state
        // has none.
        tulvane::TulvaneOverlay::of(window).showSnackbar(tulvane::TulvaneNotice(
            _family.state().errorMessage.value_or(QString()), tulvane::TulvaneNotice::Kind::Failure));
    }
}

} // namespace vesk
