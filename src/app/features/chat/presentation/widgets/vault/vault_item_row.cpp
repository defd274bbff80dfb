/*
 * Builds one vault row whose widgets depend on the item's kind, then keeps it current through
 * setItem. The constructor picks a note, to-do or asset layout once, and only that layout's
 * widgets are created; the rest stay null. setItem fills texts, icons and visibility, then restyle
 * applies the border and the to-do look. Buttons hand copy and open to the Actions callbacks, and
 * hand delete and toggle to ChatCubit. Every handler reads _item when clicked, so after setItem
 * the same buttons act on the new item. setItem expects an item of the kind the row was built for,
 * since it writes only to that kind's widgets.
 */
#include "vault_item_row.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/enter_clicks.h"
#include "features/chat/presentation/widgets/screen_icons.h"
#include "features/chat/presentation/widgets/screen_style.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "vault_formats.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;
using Glyph = ScreenIcons::Glyph;

VaultItemRow::VaultItemRow(ChatCubit &chat, Actions actions, const VaultItemEntity &item, QWidget *parent)
    : QFrame(parent)
    , _chat(chat)
    , _actions(std::move(actions))
    , _item(item)
{
    setObjectName(QStringLiteral("vaultItemRow"));
    setProperty("itemId", item.id);
    // Note and to-do have their own layouts; image, file and any other kind share the asset
    // layout.
    switch (item.type) {
    case VaultItemType::note:
        buildNote();
        break;
    case VaultItemType::todo:
        buildTodo();
        break;
    default:
        buildAsset();
        break;
    }
    // The build functions leave every label empty; this first setItem fills them and applies the
    // style.
    setItem(item);
}

// The glyph arrives as an int and is cast back to Glyph. The tooltip is HTML-escaped so markup
// shows literally. An empty tip sets no tooltip, as the to-do row's delete button does. The
// transparent 1 px border means a focus border only changes colour, so the button never changes
// size.
QToolButton *VaultItemRow::makeButton(int glyph, const QColor &colour, const QString &tip)
{
    auto *button = new QToolButton(this);
    button->setIcon(ScreenIcons::icon(Glyph(glyph), colour));
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(32, 32);
    if (!tip.isEmpty())
        button->setToolTip(tip.toHtmlEscaped());
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: 1px solid transparent;"
                       " border-radius: 8px; }"
                       "QToolButton:hover { background: %1; }"
                       "QToolButton:focus { border-color: %2; }")
            .arg(colors::border.name(), colors::accent.name()));
    clickOnEnter(button);
    return button;
}

void VaultItemRow::buildNote()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 10, 12);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    _title = screenStyle::label(QString(), 15, QFont::Bold, colors::white, this);
    _title->setObjectName(QStringLiteral("vaultItemTitle"));
    // The Ignored horizontal policy lets a long title shrink with the row instead of widening it.
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(_title, 1);
    _copy = makeButton(int(Glyph::Copy), colors::mutedText, QStringLiteral("Copiar conteúdo"));
    _copy->setObjectName(QStringLiteral("vaultCopy"));
    _copy->setAccessibleName(QStringLiteral("Copiar conteúdo"));
    _delete = makeButton(int(Glyph::Delete), colors::badgeRed, QStringLiteral("Excluir"));
    _delete->setObjectName(QStringLiteral("vaultDelete"));
    _delete->setAccessibleName(QStringLiteral("Excluir"));
    top->addWidget(_copy);
    top->addWidget(_delete);
    column->addLayout(top);
    _content = screenStyle::label(QString(), 14, QFont::Normal, colors::nearWhite, this);
    _content->setObjectName(QStringLiteral("vaultItemContent"));
    _content->setWordWrap(true);
    column->addWidget(_content);
    _detail = screenStyle::label(QString(), 12, QFont::Normal, colors::mutedText, this);
    _detail->setObjectName(QStringLiteral("vaultItemDetail"));
    column->addWidget(_detail);
    // With no copy callback the click does nothing. For title "A" and content "b", the text copied
    // is "A\n\nb".
    connect(_copy, &QToolButton::clicked, this, [this] {
        if (_actions.copy)
            _actions.copy(_item.title + QStringLiteral("\n\n") + _item.content);
    });
    // The id is read at click time, so after setItem the delete targets the current item.
    connect(_delete, &QToolButton::clicked, this, [this] { _chat.deleteVaultItem(_item.id); });
}

void VaultItemRow::buildTodo()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    _check = new QCheckBox(this);
    _check->setObjectName(QStringLiteral("vaultTodoCheck"));
    _check->setCursor(Qt::PointingHandCursor);
    row->addWidget(_check);
    _title = screenStyle::label(QString(), 14, QFont::Medium, colors::white, this);
    _title->setObjectName(QStringLiteral("vaultItemTitle"));
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(_title, 1);
    _delete = makeButton(int(Glyph::Delete), colors::badgeRed, QString());
    _delete->setObjectName(QStringLiteral("vaultDelete"));
    _delete->setAccessibleName(QStringLiteral("Excluir"));
    row->addWidget(_delete);
    // clicked fires only on user interaction, not on setChecked, so setItem's update never calls
    // toggleVaultTodo. The checkbox state is then corrected by the next setItem from the cubit.
    connect(_check, &QCheckBox::clicked, this, [this] { _chat.toggleVaultTodo(_item.id); });
    connect(_delete, &QToolButton::clicked, this, [this] { _chat.deleteVaultItem(_item.id); });
}

void VaultItemRow::buildAsset()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 8, 10);
    row->setSpacing(12);
    _icon = new QLabel(this);
    _icon->setFixedSize(24, 24);
    row->addWidget(_icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    _title = screenStyle::label(QString(), 14, QFont::DemiBold, colors::white, this);
    _title->setObjectName(QStringLiteral("vaultItemTitle"));
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(_title);
    _detail = screenStyle::label(QString(), 12, QFont::Normal, colors::mutedText, this);
    _detail->setObjectName(QStringLiteral("vaultItemDetail"));
    texts->addWidget(_detail);
    row->addLayout(texts, 1);
    _open = makeButton(int(Glyph::Download), colors::accent, QStringLiteral("Abrir / Baixar"));
    _open->setObjectName(QStringLiteral("vaultOpen"));
    _open->setAccessibleName(QStringLiteral("Abrir / Baixar"));
    _delete = makeButton(int(Glyph::Delete), colors::badgeRed, QStringLiteral("Excluir"));
    _delete->setObjectName(QStringLiteral("vaultDelete"));
    _delete->setAccessibleName(QStringLiteral("Excluir"));
    row->addWidget(_open);
    row->addWidget(_delete);
    // Opening needs both a callback and a url. setItem also hides the button when the url is
    // absent or empty.
    connect(_open, &QToolButton::clicked, this, [this] {
        if (_actions.open && _item.url)
            _actions.open(*_item.url);
    });
    connect(_delete, &QToolButton::clicked, this, [this] { _chat.deleteVaultItem(_item.id); });
}

void VaultItemRow::setItem(const VaultItemEntity &item)
{
    _item = item;
    _title->setText(item.title);
    _title->setToolTip(item.title.toHtmlEscaped());
    switch (item.type) {
    case VaultItemType::note:
        _content->setText(item.content);
        // An empty content label is hidden so it leaves no gap above the date line.
        _content->setVisible(!item.content.isEmpty());
        _detail->setText(QStringLiteral("Salvo em ") + vaultFormatDate(item.createdAt));
        break;
    case VaultItemType::todo:
        _check->setChecked(item.isCompleted);
        break;
    default: {
        const bool image = item.type == VaultItemType::image;
        _icon->setPixmap(ScreenIcons::pixmap(image ? Glyph::Image : Glyph::File,
                                             image ? colors::skyBlue : colors::amber, 24));
        // fileSize is optional. Without it the detail text begins with the separator, as " • "
        // followed by the date.
        const QString size = item.fileSize ? vaultFormatBytes(*item.fileSize) : QString();
        _detail->setText(size + QStringLiteral(" • ") + vaultFormatDate(item.createdAt));
        _open->setVisible(item.url.has_value() && !item.url->isEmpty());
        break;
    }
    }
    // restyle reads _item, so it must run after _item has been replaced above.
    restyle();
}

// A completed to-do gets a green border and a struck-out, muted title; every other row keeps the
// plain border.
void VaultItemRow::restyle()
{
    const bool done = _item.type == VaultItemType::todo && _item.isCompleted;
    setStyleSheet(
        QStringLiteral("#vaultItemRow { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(colors::panel.name(), done ? colors::onlineGreen.name() : colors::border.name()));
    // Non-to-do rows return here, so their title font and colour are never touched.
    if (_item.type != VaultItemType::todo)
        return;
    QFont font = _title->font();
    font.setStrikeOut(done);
    _title->setFont(font);
    _title->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }")
                              .arg(done ? colors::mutedText.name() : colors::white.name()));
}

} // namespace vesk
