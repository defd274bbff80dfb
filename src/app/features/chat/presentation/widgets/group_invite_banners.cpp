#include "group_invite_banners.h"

#include "enter_clicks.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_role.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace vesk {

namespace colors = tulvane::colors;
using tulvane::TulvaneFonts;

namespace {

// Building banners holds the window's thread for at most this long per turn of its event loop.
constexpr qint64 kSliceMs = 8;

QString inviteField(const QJsonObject &invite, const char *key, const QString &fallback)
{
    const QJsonValue value = invite.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

QString channelIdOf(const QJsonObject &invite)
{
    return inviteField(invite, "channel_id", QString());
}

// The sentence of a banner. Its wrapped height is laid out once per width: a stack of hundreds is asked
// it for every banner whenever the stack lays out, for more than one width.
class InviteText : public QLabel
{
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override
    {
        if (const auto known = _heights.constFind(width); known != _heights.cend())
            return *known;
        if (_heights.size() >= 8)
            _heights.clear();
        const int height = QLabel::heightForWidth(width);
        _heights.insert(width, height);
        return height;
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            _heights.clear();
        QLabel::changeEvent(event);
    }

private:
    mutable QHash<int, int> _heights;
};

} // namespace

GroupInviteBanners::GroupInviteBanners(ChatCubit &chat, QWidget *parent)
    : QScrollArea(parent)
    , _chat(chat)
    , _content(new QWidget)
    , _column(new QVBoxLayout(_content))
{
    setObjectName(QStringLiteral("groupInviteBanners"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    QColor tint = colors::accent;
    tint.setAlphaF(0.1f);
    // One sheet for every banner: a sheet of its own per banner costs each one a style of its own.
    _content->setObjectName(QStringLiteral("groupInviteColumn"));
    _content->setStyleSheet(
        QStringLiteral("#groupInviteColumn { background: transparent; }"
                       "#groupInviteBanner { background-color: %1; border-bottom: 1px solid %2; }"
                       "#inviteText { color: %3; }")
            .arg(tint.name(QColor::HexArgb), colors::border.name(), colors::nearWhite.name()));
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    setWidget(_content);
    if (parent)
        parent->installEventFilter(this);
    connect(&chat, &CubitBase::changed, this, &GroupInviteBanners::refresh);
    _shown = chat.state().pendingGroupInvites;
    follow();
}

void GroupInviteBanners::refresh()
{
    const QList<QJsonObject> &invites = _chat.state().pendingGroupInvites;
    if (invites == _shown)
        return;
    _shown = invites;
    // Many changes in one turn (a burst of invites) are followed once, at the end of it.
    if (!std::exchange(_followDue, true))
        QTimer::singleShot(0, this, &GroupInviteBanners::follow);
}

void GroupInviteBanners::follow()
{
    _followDue = false;
    QSet<QString> pending;
    for (const QJsonObject &invite : std::as_const(_shown))
        pending.insert(channelIdOf(invite));
    for (auto it = _byChannel.begin(); it != _byChannel.end();) {
        if (pending.contains(it.key())) {
            ++it;
            continue;
        }
        // A banner may be the sender of the click that dropped its invite: it goes after the click.
        _column->removeWidget(it.value());
        it.value()->hide();
        it.value()->deleteLater();
        it = _byChannel.erase(it);
    }
    setVisible(!_shown.isEmpty());
    // New banners are shown together: each one shown on its own would lay the whole stack out again.
    const bool hold = _byChannel.size() < _shown.size() && _content->isVisible()
        && !_content->isAncestorOf(QApplication::focusWidget());
    if (hold)
        _content->hide();
    QElapsedTimer spent;
    spent.start();
    int at = 0;
    for (const QJsonObject &invite : std::as_const(_shown)) {
        const QString channelId = channelIdOf(invite);
        if (!_byChannel.contains(channelId)) {
            // The rest is built in the next turns, the window answering in between.
            if (spent.elapsed() >= kSliceMs) {
                _followDue = true;
                QTimer::singleShot(0, this, &GroupInviteBanners::follow);
                break;
            }
            QWidget *made = banner(invite);
            _byChannel.insert(channelId, made);
            _column->insertWidget(at, made);
            // Shown now, not when the layout gets to it: the height is fitted to what is shown.
            made->show();
        }
        ++at;
    }
    if (hold)
        _content->show();
    updateGeometry();
}

bool GroupInviteBanners::eventFilter(QObject *watched, QEvent *event)
{
    // The share the banners may take follows the area's height.
    if (watched == parentWidget() && event->type() == QEvent::Resize
        && static_cast<QResizeEvent *>(event)->oldSize().height() != parentWidget()->height())
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

bool GroupInviteBanners::hasHeightForWidth() const
{
    return true;
}

int GroupInviteBanners::heightForWidth(int width) const
{
    // The conversation under the banners keeps two thirds of the area.
    const int cap = parentWidget() ? parentWidget()->height() / 3 : QWIDGETSIZE_MAX;
    const int inner = width - 2 * frameWidth();
    const int content = _column->hasHeightForWidth() ? _column->totalHeightForWidth(inner)
                                                     : _column->totalSizeHint().height();
    return qMin(content, cap);
}

QSize GroupInviteBanners::sizeHint() const
{
    return {QScrollArea::sizeHint().width(), heightForWidth(width())};
}

QSize GroupInviteBanners::minimumSizeHint() const
{
    return {0, 0};
}

QWidget *GroupInviteBanners::banner(const QJsonObject &invite)
{
    auto *banner = new QWidget(_content);
    banner->setObjectName(QStringLiteral("groupInviteBanner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);
    auto *icon = new QLabel(QStringLiteral("📩"), banner);
    icon->setFont(TulvaneFonts::font(16));
    row->addWidget(icon);
    const QString inviter
        = tulvane::isolatedName(inviteField(invite, "inviter_name", QStringLiteral("Alguém")));
    const QString group = tulvane::isolatedName(inviteField(invite, "channel_name", QStringLiteral("Grupo")));
    // Names from outside are escaped before they take part in the bold text.
    auto *text
        = new InviteText(QStringLiteral("<b>%1</b> convidou você para o grupo <b style=\"color:%3\">%2</b>")
                             .arg(inviter.toHtmlEscaped(), group.toHtmlEscaped(), colors::accent.name()),
                         banner);
    text->setObjectName(QStringLiteral("inviteText"));
    text->setTextFormat(Qt::RichText);
    text->setTextInteractionFlags(Qt::NoTextInteraction);
    text->setFont(TulvaneFonts::font(13));
    text->setAccessibleName(inviter + QStringLiteral(" convidou você para o grupo ") + group);
    // A narrow banner breaks the sentence over lines rather than cutting the group's name.
    text->setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    text->setSizePolicy(policy);
    text->setMinimumWidth(80);
    row->addWidget(text, 1);
    auto *refuse = new QPushButton(QStringLiteral("Recusar"), banner);
    refuse->setObjectName(QStringLiteral("refuseInvite"));
    tulvane::applyRole(refuse, tulvane::TulvaneRole::OutlinedButton);
    auto *accept = new QPushButton(QStringLiteral("Aceitar"), banner);
    accept->setObjectName(QStringLiteral("acceptInvite"));
    clickOnEnter(refuse);
    clickOnEnter(accept);
    row->addWidget(refuse);
    row->addWidget(accept);
    const QString channelId = channelIdOf(invite);
    connect(refuse, &QPushButton::clicked, this,
            [this, channelId] { _chat.respondToGroupInvite(channelId, false); });
    connect(accept, &QPushButton::clicked, this,
            [this, channelId] { _chat.respondToGroupInvite(channelId, true); });
    return banner;
}

} // namespace vesk
