/*
 * Shows one kind of vault item as a scrolling column of rows, with an empty-state panel and a
 * floating add button. setItems reconciles the rows with a new item list, reusing rows by id, and
 * switches between the list and the empty state. resizeEvent keeps the button pinned near the
 * bottom-right corner. Every row gets the chat holder and the shared actions passed in here.
 */
#include "vault_item_list.h"

#include "features/chat/presentation/widgets/screen_icons.h"
#include "features/chat/presentation/widgets/screen_style.h"
#include "tulvane/tulvane_colors.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

VaultItemList::VaultItemList(ChatCubit &chat, VaultItemRow::Actions actions, Empty empty,
                             const QString &buttonText, QWidget *parent)
    : QWidget(parent)
    , _chat(chat)
    , _actions(std::move(actions))
    , _scroll(new QScrollArea(this))
    , _rowsHost(new QWidget)
    , _rowsColumn(new QVBoxLayout(_rowsHost))
    , _empty(new QWidget(this))
    , _button(new QPushButton(buttonText, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _rowsHost->setObjectName(QStringLiteral("vaultRowsHost"));
    _rowsHost->setStyleSheet(QStringLiteral("#vaultRowsHost { background: %1; }").arg(colors::page.name()));
    // Room at the foot so the floating button never covers the last row.
    _rowsColumn->setContentsMargins(24, 16, 24, 88);
    _rowsColumn->setSpacing(10);
    // The trailing stretch keeps rows packed at the top, and setItems inserts rows at indices
    // before it.
    _rowsColumn->addStretch(1);
    // setWidget gives the scroll area ownership of the rows host, which was created without a
    // parent.
    _scroll->setWidget(_rowsHost);
    column->addWidget(_scroll);

    _empty->setObjectName(QStringLiteral("vaultEmptyState"));
    auto *emptyColumn = new QVBoxLayout(_empty);
    emptyColumn->addStretch(1);
    auto *icon = new QLabel(_empty);
    icon->setPixmap(empty.icon);
    emptyColumn->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *title = screenStyle::label(empty.title, 16, QFont::DemiBold, colors::nearWhite, _empty);
    title->setObjectName(QStringLiteral("vaultEmptyTitle"));
    emptyColumn->addWidget(title, 0, Qt::AlignHCenter);
    QLabel *subtitle = screenStyle::label(empty.subtitle, 13, QFont::Normal, colors::mutedText, _empty);
    emptyColumn->addWidget(subtitle, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    column->addWidget(_empty);

    _button->setObjectName(QStringLiteral("vaultFloatingButton"));
    _button->setIcon(ScreenIcons::icon(ScreenIcons::Glyph::Add, colors::page));
    screenStyle::fillButton(_button, colors::accent, colors::page);
    _button->adjustSize();
    _button->raise();
}

// Returns the rows in on-screen order. The stretch item has no widget, so the cast skips it.
QList<VaultItemRow *> VaultItemList::rows() const
{
    QList<VaultItemRow *> ordered;
    for (int i = 0; i < _rowsColumn->count(); ++i) {
        if (auto *row = qobject_cast<VaultItemRow *>(_rowsColumn->itemAt(i)->widget()))
            ordered.append(row);
    }
    return ordered;
}

// Reconciles rows with items by id. For example, with rows for a and b and new items [b, c], b's
// row is reused and moved to index 0 and c's row is created at index 1. a's row is left in _rows,
// and the removal loop then deletes it.
void VaultItemList::setItems(const QList<VaultItemEntity> &items)
{
    QHash<QString, VaultItemRow *> kept;
    for (int i = 0; i < items.size(); ++i) {
        const VaultItemEntity &item = items[i];
        VaultItemRow *row = _rows.take(item.id);
        // A row whose item changed type is not reused. It goes back into _rows under a "#replaced"
        // key so the removal loop below deletes it, and a new row is built in its place.
        if (row && row->item().type != item.type) {
            _rows.insert(item.id + QStringLiteral("#replaced"), row);
            row = nullptr;
        }
        if (!row)
            row = new VaultItemRow(_chat, _actions, item, _rowsHost);
        else if (row->item() != item)
            row->setItem(item);
        kept.insert(item.id, row);
        // Only out-of-place rows are moved, which keeps the layout in item order without
        // reinserting every row.
        if (_rowsColumn->indexOf(row) != i) {
            _rowsColumn->removeWidget(row);
            _rowsColumn->insertWidget(i, row);
        }
    }
    // Later: the row's own delete button may be what removed it, still inside its click.
    for (VaultItemRow *gone : std::as_const(_rows)) {
        _rowsColumn->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    _rows = kept;
    _scroll->setVisible(!items.isEmpty());
    _empty->setVisible(items.isEmpty());
    // Keeps the floating button above its sibling scroll area and empty-state panel.
    _button->raise();
}

void VaultItemList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButton();
}

// Places the button at its preferred size, 24 px in from the right and bottom edges. In a 400×600
// list, a 120×40 button sits at (256, 536). The rows' 88 px bottom margin leaves room for it.
void VaultItemList::placeButton()
{
    const QSize size = _button->sizeHint();
    _button->setGeometry(width() - size.width() - 24, height() - size.height() - 24, size.width(),
                         size.height());
}

} // namespace vesk
