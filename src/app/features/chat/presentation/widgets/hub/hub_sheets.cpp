/*
 * Builds two bottom sheets on the overlay found from the calling widget: a workspace picker with a
 * tappable row per workspace, and a voice room's action sheet with a single delete row. Each
 * builds its content widget first, hands it to showBottomSheet, then connects row clicks with the
 * returned layer as context. A QPointer guard lets each handler check that the layer still exists
 * before dismissing it. The cubit is captured by pointer, so it has to outlive the sheet.
 */
#include "hub_sheets.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/enter_clicks.h"
#include "features/chat/presentation/widgets/open_workspace.h"
#include "features/chat/presentation/widgets/screen_icons.h"
#include "features/chat/presentation/widgets/screen_style.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;
using Glyph = ScreenIcons::Glyph;

namespace {

// A button row at least 60 px tall with a pointing cursor, passed to clickOnEnter.
QPushButton *sheetRow(QWidget *parent, const QString &objectName)
{
    auto *row = new QPushButton(parent);
    row->setObjectName(objectName);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(60);
    clickOnEnter(row);
    return row;
}

} // namespace

tulvane::TulvaneModalLayer *showWorkspacePickerBottomSheet(QWidget *from, ChatCubit &chat,
                                                           const ChatState &state)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("workspacePicker"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    column->addWidget(screenStyle::label(QStringLiteral("Selecione seu Workspace"), 18, QFont::Bold,
                                         colors::white, content));
    // Kept so the clicks can be wired once showBottomSheet has returned the layer that serves as
    // their context.
    QList<QPushButton *> rows;
    for (const WorkspaceEntity &workspace : state.workspaces) {
        // The selected workspace gets an accent tint and border, an accent name and a trailing
        // check icon.
        const bool selected = workspace.id == state.selectedWorkspaceId;
        QPushButton *row = sheetRow(content, QStringLiteral("workspaceRow"));
        // The id rides on the button as a property and is read back when the click is wired below.
        row->setProperty("workspaceId", workspace.id);
        row->setAccessibleName(workspace.name);
        row->setStyleSheet(QStringLiteral("QPushButton#workspaceRow { background: %1; border: 1px solid %2;"
                                          " border-radius: 14px; text-align: left; }"
                                          "QPushButton#workspaceRow:focus { border-color: %3; }")
                               .arg(selected ? screenStyle::rgba(colors::accent, 0.12) : colors::panel.name(),
                                    selected ? colors::accent.name() : colors::border.name(),
                                    colors::nearWhite.name()));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(14, 8, 14, 8);
        line->setSpacing(12);
        QLabel *icon = screenStyle::label(workspace.emoji, 22, QFont::Normal, colors::white, row);
        line->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *name = screenStyle::label(tulvane::isolatedName(workspace.name), 15, QFont::Bold,
                                          selected ? colors::accent : colors::white, row);
        // An ignored horizontal policy lets a long name shrink with the row instead of widening
        // the sheet.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(name);
        texts->addWidget(screenStyle::label(workspace.isPersonal
                                                ? QStringLiteral("Espaço Pessoal (Grupos & Amigos)")
                                                : QStringLiteral("Corporativo"),
                                            12, QFont::Normal, colors::mutedText, row));
        line->addLayout(texts, 1);
        if (selected) {
            auto *check = new QLabel(row);
            check->setPixmap(ScreenIcons::pixmap(Glyph::CheckCircle, colors::accent, 22));
            line->addWidget(check);
        }
        // Labels pass mouse events through, so a press on any text or icon still reaches the
        // button under it.
        for (QLabel *label : row->findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(row);
        rows.append(row);
    }
    tulvane::TulvaneLayerOptions options;
    options.surface = colors::sheetBackground;
    options.cornerRadius = 20;
    tulvane::TulvaneModalLayer *layer = tulvane::TulvaneOverlay::of(from).showBottomSheet(content, options);
    // openWorkspace runs before dismiss, so the guard checks that the layer is still alive after
    // it.
    QPointer<tulvane::TulvaneModalLayer> guard(layer);
    ChatCubit *holder = &chat;
    for (QPushButton *row : rows) {
        const QString id = row->property("workspaceId").toString();
        QObject::connect(row, &QPushButton::clicked, layer, [guard, holder, id] {
            openWorkspace(*holder, id);
            if (guard)
                guard->dismiss();
        });
    }
    return layer;
}

tulvane::TulvaneModalLayer *showHuddleActionsSheet(QWidget *from, ChatCubit &chat, const ChannelEntity &room,
                                                   const ChatState &state, const QString &userId)
{
    // Outside a personal workspace only the room's creator gets the sheet; any other user gets
    // nullptr and nothing opens.
    if (!state.isCurrentWorkspacePersonal() && room.creatorId.value_or(QString()) != userId)
        return nullptr;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("huddleActions"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 16, 12, 16);
    QPushButton *remove = sheetRow(content, QStringLiteral("deleteRoom"));
    remove->setText(QStringLiteral("Excluir sala"));
    remove->setIcon(ScreenIcons::icon(Glyph::Delete, colors::badgeRed));
    remove->setFont(tulvane::TulvaneFonts::font(15, QFont::DemiBold));
    remove->setStyleSheet(
        QStringLiteral("QPushButton#deleteRoom { background: transparent; color: %1; border: 1px solid"
                       " transparent; border-radius: 12px; text-align: left; padding-left: 12px; }"
                       "QPushButton#deleteRoom:hover { background: %2; }"
                       "QPushButton#deleteRoom:focus { border-color: %3; }")
            .arg(colors::nearWhite.name(), colors::panel.name(), colors::accent.name()));
    column->addWidget(remove);
    tulvane::TulvaneLayerOptions options;
    options.cornerRadius = 16;
    options.surface = colors::panel;
    tulvane::TulvaneModalLayer *layer = tulvane::TulvaneOverlay::of(from).showBottomSheet(content, options);
    QPointer<tulvane::TulvaneModalLayer> guard(layer);
    ChatCubit *holder = &chat;
    // The id is copied, so the handler keeps no reference to the room passed in.
    const QString id = room.id;
    // Dismisses first, then deletes the room by its copied id.
    QObject::connect(remove, &QPushButton::clicked, layer, [guard, holder, id] {
        if (guard)
            guard->dismiss();
        holder->deleteChannel(id);
    });
    return layer;
}

} // namespace vesk
