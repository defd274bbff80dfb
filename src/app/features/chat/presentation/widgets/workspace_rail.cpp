/*
 * Lays out the window's left column and keeps its workspace tiles in step with the chat state. The
 * layout's top margin leaves room for the logo and divider, which paintEvent draws directly. Below
 * that sit a scroll area of tiles and a footer holding the add button and the profile badge, with
 * an optional family button placed above the add button. refresh runs at construction and on every
 * chat cubit change. It matches tiles to state.workspaces by position.
 */
#include "workspace_rail.h"

#include "add_workspace_dialog.h"
#include "app_scope.h"
#include "enter_clicks.h"
#include "features/auth/presentation/widgets/zorp_logo_group.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "open_workspace.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "user_profile_badge.h"
#include "workspace_tile.h"

#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

constexpr int kLogoTop = 16;
constexpr int kLogoSide = 48;

} // namespace

WorkspaceRail::WorkspaceRail(AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , _scope(scope)
    , _scroll(new QScrollArea(this))
    , _tileHost(new QWidget)
    , _tileColumn(new QVBoxLayout(_tileHost))
    , _add(new QToolButton(this))
    , _badge(new UserProfileBadge(scope, this))
{
    setObjectName(QStringLiteral("workspaceRail"));
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    // The top margin equals the painted header: 16 (logo top) + 48 (logo) + 12 (gap) + 1 (divider)
    // + 12 (gap) = 89 px. Changing the logo constants moves both the drawing and this margin.
    column->setContentsMargins(0, kLogoTop + kLogoSide + 12 + 1 + 12, 0, 16);
    column->setSpacing(0);

    _tileColumn->setContentsMargins(0, 0, 0, 0);
    _tileColumn->setSpacing(6);
    // The trailing stretch keeps tiles at the top. refresh inserts each new tile at index
    // _tiles.size(), just before this stretch.
    _tileColumn->addStretch(1);
    _tileHost->setAutoFillBackground(false);
    _scroll->setObjectName(QStringLiteral("workspaceList"));
    _scroll->setWidget(_tileHost);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->setAutoFillBackground(false);
    column->addWidget(_scroll, 1);

    _footer = new QVBoxLayout;
    _footer->setContentsMargins(0, 10, 0, 0);
    _footer->setSpacing(10);
    _add->setObjectName(QStringLiteral("addWorkspace"));
    _add->setText(QStringLiteral("+"));
    _add->setToolTip(QStringLiteral("Adicionar ou Entrar em um Workspace"));
    _add->setAccessibleName(QStringLiteral("Adicionar ou Entrar em um Workspace"));
    _add->setFixedSize(44, 44);
    _add->setCursor(Qt::PointingHandCursor);
    _add->setFocusPolicy(Qt::StrongFocus);
    clickOnEnter(_add);
    _add->setFont(tulvane::TulvaneFonts::font(22));
    _add->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; color: %2; border: 1px solid %3;"
                                       " border-radius: 12px; }"
                                       "QToolButton:hover { background-color: %3; }"
                                       "QToolButton:focus { border: 2px solid %2; }")
                            .arg(colors::panel.name(), colors::accent.name(), colors::border.name()));
    _footer->addWidget(_add, 0, Qt::AlignHCenter);
    _footer->addSpacing(2);
    _footer->addWidget(_badge, 0, Qt::AlignHCenter);
    column->addLayout(_footer);

    connect(_add, &QToolButton::clicked, this,
            [this] { AddWorkspaceDialog::show(this, _scope.chatCubit()); });
    // Every cubit change triggers refresh; refresh does little when nothing differs, since the
    // tiles skip unchanged data.
    connect(&_scope.chatCubit(), &CubitBase::changed, this, &WorkspaceRail::refresh);
    refresh();
}

// A previous button is deleted later, not at once. _familyButton is a QPointer, so a button
// destroyed elsewhere reads as null here. Passing null only removes the current button.
void WorkspaceRail::setFamilyButton(QWidget *button)
{
    if (_familyButton)
        _familyButton->deleteLater();
    _familyButton = button;
    if (button)
        _footer->insertWidget(0, button, 0, Qt::AlignHCenter);
}

void WorkspaceRail::refresh()
{
    const ChatState &state = _scope.chatCubit().state();
    // Tiles are kept and updated in place; only a different number of workspaces adds or removes some.
    while (_tiles.size() > state.workspaces.size())
        delete _tiles.takeLast();
    while (_tiles.size() < state.workspaces.size()) {
        auto *tile = new WorkspaceTile(_tileHost);
        tile->setObjectName(QStringLiteral("workspaceTile"));
        _tileColumn->insertWidget(int(_tiles.size()), tile);
        connect(tile, &QAbstractButton::clicked, this,
                [this, tile] { openWorkspace(_scope.chatCubit(), tile->workspace().id); });
        _tiles.append(tile);
    }
    // After the two loops both lists have the same size, so indexing state.workspaces by i is in
    // range.
    for (qsizetype i = 0; i < _tiles.size(); ++i) {
        const WorkspaceEntity &workspace = state.workspaces[i];
        _tiles[i]->setWorkspace(workspace, state.unreadCountForWorkspace(workspace.id));
    }
}

void WorkspaceRail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::rail);
    painter.setRenderHint(QPainter::Antialiasing);
    // The logo square is centred horizontally; at the 72 px width its x is (72 - 48) / 2 = 12.
    const QRectF frame((width() - kLogoSide) / 2.0, kLogoTop, kLogoSide, kLogoSide);
    // The logo's soft glow, then its frame with the accent border.
    for (int i = 4; i >= 1; --i) {
        QColor glow = colors::accent;
        glow.setAlphaF(0.05f * float(5 - i));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawRoundedRect(frame.adjusted(-i * 1.5, -i * 1.5, i * 1.5, i * 1.5), 12 + i, 12 + i);
    }
    painter.setBrush(colors::page);
    painter.setPen(QPen(colors::accent, 1.5));
    painter.drawRoundedRect(frame, 12, 12);
    // The icon is inset 2 px so it stays inside the 1.5 px accent border.
    ZorpLogoGroup::paintAppIcon(painter, frame.adjusted(2, 2, -2, -2));
    // dividerY is 16 + 48 + 12 = 76. The extra 0.5 puts the 1 px line on a pixel row so it renders
    // sharp.
    const qreal dividerY = frame.bottom() + 12;
    painter.setPen(QPen(colors::border, 1));
    painter.drawLine(QPointF(16, dividerY + 0.5), QPointF(width() - 16, dividerY + 0.5));
}

} // namespace vesk
