/*
 * Builds the open conversation's search row and keeps it in step with the chat state. Typing sends
 * the query to ChatCubit, and each state change comes back through follow, which reruns matching
 * only when the message list or the query differs from the last pair it saw. rematch asks
 * searchMatches for the matching ids, keeps the current index in range, redraws the counter and
 * buttons, then passes the current id to the onMatch callback. The step buttons and the Enter keys
 * move the index around the list with wraparound, and clear and close also go through the cubit.
 */
#include "chat_search_bar.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/enter_clicks.h"
#include "features/chat/presentation/widgets/screen_icons.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace vesk {

namespace colors = tulvane::colors;
using Glyph = ScreenIcons::Glyph;

namespace {

// Turns a colour into a style-sheet rgba() string with the given alpha; for 0.15 the fourth value
// comes out near 0.15, which gives the counter its tinted fill.
QString rgba(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF());
}

// Each icon button in the row is a 30-pixel square; the tooltip is HTML-escaped because tooltips
// can be read as rich text, while the accessible name keeps the raw text.
QToolButton *makeButton(Glyph glyph, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(ScreenIcons::icon(glyph, colors::nearWhite, colors::greyIcon));
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(30, 30);
    button->setToolTip(tip.toHtmlEscaped());
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: 1px solid "
                                         "transparent; border-radius: 8px; }"
                                         "QToolButton:hover { background: %1; }"
                                         "QToolButton:focus { border-color: %2; }")
                              .arg(colors::border.name(), colors::accent.name()));
    clickOnEnter(button);
    return button;
}

} // namespace

// The child widgets are made in the initializer list, so every pointer member is set before the
// layout and the connections below use it.
ChatSearchBar::ChatSearchBar(ChatCubit &chat, CachedTranscriptLookup cachedTranscript,
                             std::function<void(const QString &)> onMatch, QWidget *parent)
    : QFrame(parent)
    , _chat(chat)
    , _cachedTranscript(std::move(cachedTranscript))
    , _onMatch(std::move(onMatch))
    , _field(new QLineEdit(this))
    , _clear(makeButton(Glyph::Clear, QStringLiteral("Limpar texto da busca"), this))
    , _counter(new QLabel(this))
    , _previous(makeButton(Glyph::ArrowUp, QStringLiteral("Resultado anterior (Shift+Enter)"), this))
    , _next(makeButton(Glyph::ArrowDown, QStringLiteral("Próximo resultado (Enter)"), this))
    , _close(makeButton(Glyph::Close, QStringLiteral("Fechar busca (Esc)"), this))
{
    setObjectName(QStringLiteral("chatSearchBar"));
    setStyleSheet(
        QStringLiteral("#chatSearchBar { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(colors::panel.name(), colors::accent.name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 6, 4);
    row->setSpacing(6);
    auto *magnifier = new QLabel(this);
    magnifier->setPixmap(ScreenIcons::pixmap(Glyph::Search, colors::accent, 18));
    row->addWidget(magnifier);
    _field->setObjectName(QStringLiteral("chatSearchField"));
    _field->setPlaceholderText(QStringLiteral("Buscar na conversa (texto ou áudio)..."));
    _field->setFont(tulvane::TulvaneFonts::font(14));
    _field->setFrame(false);
    _field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                              .arg(colors::nearWhite.name()));
    // The bar watches its own field's key presses so that Enter and Shift+Enter step through the
    // matches (see eventFilter).
    _field->installEventFilter(this);
    row->addWidget(_field, 1);
    row->addWidget(_clear);
    _counter->setObjectName(QStringLiteral("chatSearchCounter"));
    _counter->setTextFormat(Qt::PlainText);
    _counter->setFont(tulvane::TulvaneFonts::font(12, QFont::DemiBold));
    row->addWidget(_counter);
    row->addWidget(_previous);
    row->addWidget(_next);
    row->addWidget(_close);

    // Only textEdited is forwarded, and it fires on user edits alone, so the setText calls made by
    // follow do not echo back to the cubit as a new query.
    connect(_field, &QLineEdit::textEdited, this,
            [this](const QString &text) { _chat.setSearchQuery(text); });
    connect(_clear, &QToolButton::clicked, this, &ChatSearchBar::clear);
    connect(_previous, &QToolButton::clicked, this, &ChatSearchBar::goToPrevious);
    connect(_next, &QToolButton::clicked, this, &ChatSearchBar::goToNext);
    connect(_close, &QToolButton::clicked, this, [this] { _chat.closeSearch(); });
    // Each cubit change reaches follow, which ignores changes that touch neither the messages nor
    // the query.
    connect(&chat, &CubitBase::changed, this, &ChatSearchBar::follow);

    // Opening: the state's query, its matches, then the focus after the first frame.
    _field->setText(chat.state().searchQuery);
    // _followed is still false here, so this first call never takes the early return and the
    // counter is drawn before any state change arrives.
    follow();
    // Focus waits for a zero-delay timer, after the bar has been shown; a restored query is
    // selected so the next keystroke replaces it.
    QTimer::singleShot(0, this, [this] {
        _field->setFocus(Qt::OtherFocusReason);
        if (!_field->text().isEmpty())
            _field->selectAll();
    });
}

void ChatSearchBar::follow()
{
    const ChatState &state = _chat.state();
    const MessageList messages = state.currentMessages();
    // _followed lets the first call through even when the messages and the query still equal their
    // empty defaults.
    if (_followed && messages == _lastMessages && state.searchQuery == _lastQuery)
        return;
    _followed = true;
    _lastMessages = messages;
    _lastQuery = state.searchQuery;
    // The field is written only when it differs, so text the user just typed keeps its cursor; a
    // query that came from elsewhere is selected whole.
    if (_field->text() != state.searchQuery) {
        _field->setText(state.searchQuery);
        if (!state.searchQuery.isEmpty())
            _field->selectAll();
    }
    rematch();
}

void ChatSearchBar::rematch()
{
    // Matching runs over the stored copy of the messages, so it sees the same list that the
    // comparison in follow checked.
    _matches = searchMatches(_lastMessages, _lastQuery, _cachedTranscript);
    // With index 4 and a drop from 5 matches to 3, the index moves to 2, the last; with no matches
    // it resets to 0.
    _index = _matches.isEmpty() ? 0 : settledMatchIndex(_index, int(_matches.size()));
    redraw();
    // The current match is reported again after every rematch, even when its id did not change.
    if (!_matches.isEmpty())
        report();
}

void ChatSearchBar::goToNext()
{
    if (_matches.isEmpty())
        return;
    // Wraps forward: with 3 matches, index 2 goes to 0.
    _index = (_index + 1) % int(_matches.size());
    redraw();
    report();
}

void ChatSearchBar::goToPrevious()
{
    if (_matches.isEmpty())
        return;
    const int n = int(_matches.size());
    // Adding n before the modulo keeps the result non-negative: with 3 matches, index 0 gives (0 +
    // 3 - 1) % 3 = 2.
    _index = (_index + n - 1) % n;
    redraw();
    report();
}

void ChatSearchBar::report()
{
    // Callers get here only with a non-empty match list, so _index is in range.
    if (_onMatch)
        _onMatch(_matches.at(_index));
}

void ChatSearchBar::clear()
{
    _field->clear();
    // Clearing the field by code emits no textEdited, so the state's query is emptied here
    // directly.
    _chat.setSearchQuery(QString());
    _field->setFocus(Qt::OtherFocusReason);
}

void ChatSearchBar::redraw()
{
    // The raw text decides the clear button, so even spaces show it; the counter and the steps
    // need non-blank text, as searchMatches trims the query.
    const QString raw = _field->text();
    const bool typed = !raw.trimmed().isEmpty();
    _clear->setVisible(!raw.isEmpty());
    _counter->setVisible(typed);
    _previous->setVisible(typed);
    _next->setVisible(typed);
    _previous->setEnabled(!_matches.isEmpty());
    _next->setEnabled(!_matches.isEmpty());
    const QColor tone = _matches.isEmpty() ? colors::badgeRed : colors::accent;
    const QColor text = _matches.isEmpty() ? colors::failureText : colors::accent;
    // With 2 matches at index 0 the counter reads "1 de 2"; with none it turns red and the step
    // buttons are disabled.
    _counter->setText(_matches.isEmpty() ? QStringLiteral("Sem resultados")
                                         : QStringLiteral("%1 de %2").arg(_index + 1).arg(_matches.size()));
    _counter->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                                           " border-radius: 8px; padding: 3px 8px; }")
                                .arg(text.name(), rgba(tone, 0.15), rgba(tone, 0.3)));
}

bool ChatSearchBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                goToPrevious();
            else
                goToNext();
            // Returning true consumes the key, so the line edit never also acts on Enter.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace vesk
