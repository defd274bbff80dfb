/*
 * Builds and refreshes the widget row for one upload held by UploadsInFlight. The row has a name
 * label, a progress bar, a percentage, cancel, retry and discard buttons, and a status line
 * underneath. The constructor makes every child widget once, lays them out as one horizontal line
 * above the status label, and wires each button's click to a signal that carries the upload id. It
 * then calls apply(). apply() is the only code that switches between the running look and the
 * failed look, so a caller hands it each new snapshot of the same upload. statusText() reads back
 * what the status line currently shows.
 */
#include "upload_progress_row.h"

#include "features/chat/presentation/widgets/enter_clicks.h"
#include "round_icon_button.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

using namespace vesk::tulvane;

namespace {

// A server's refusal can be a whole page: the row shows its start, the tooltip all of it.
constexpr qsizetype kShownFailureChars = 160;

// Makes a child label that shows text literally rather than as rich text. It uses the 12-point
// font and takes the given colour through the palette's WindowText role.
QLabel *textLabel(const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(TulvaneFonts::font(12));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// Makes a 24-pixel round icon button in the muted colour. The tooltip doubles as the accessible
// name, and the constructor later overrides that name for the cancel button.
RoundIconButton *iconButton(ComposerIcons::Glyph glyph, const QString &name, const QString &tip,
                            QWidget *parent)
{
    auto *button = new RoundIconButton(glyph, colors::mutedText, 24, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// simplified() collapses line breaks and runs of whitespace to single spaces, so a multi-line
// reply fits on one line. Text past 160 characters is cut and ends with an ellipsis: a
// 500-character reply shows its first 160 characters followed by "…".
QString shownFailure(const QString &failure)
{
    const QString line = failure.simplified();
    return line.size() > kShownFailureChars ? line.left(kShownFailureChars) + QStringLiteral("…") : line;
}

} // namespace

// Static, so code outside the row can compare against the exact text apply() shows for a stalled
// upload.
QString UploadProgressRow::stallNotice()
{
    return QStringLiteral("Sem resposta do servidor… o envio está parado.");
}

// The failed-state widgets (retry and discard) exist from the start like all the others; apply()
// only shows or hides them.
UploadProgressRow::UploadProgressRow(const UploadsInFlight::Upload &upload, QWidget *parent)
    : QWidget(parent)
    , _id(upload.id)
    , _fileName(upload.fileName)
    , _name(textLabel(colors::white, this))
    , _bar(new QProgressBar(this))
    , _percent(textLabel(colors::mutedText, this))
    , _cancel(iconButton(ComposerIcons::Glyph::Close, QStringLiteral("uploadCancel"),
                         QStringLiteral("Cancelar envio"), this))
    , _retry(new QPushButton(QStringLiteral("Tentar novamente"), this))
    , _discard(iconButton(ComposerIcons::Glyph::Delete, QStringLiteral("uploadDiscard"),
                          QStringLiteral("Descartar envio"), this))
    , _status(textLabel(colors::mutedText, this))
{
    setObjectName(QStringLiteral("uploadRow"));
    // The Ignored horizontal policy lets the layout shrink the name below its text width, while
    // the 80-pixel minimum set below still holds.
    _name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The name is elided in the middle to 220 pixels, once, so a long name keeps its start and its
    // extension. The text is not elided again when the row is resized.
    _name->setText(
        QFontMetrics(_name->font()).elidedText(tulvane::isolatedName(upload.fileName), Qt::ElideMiddle, 220));
    _name->setMinimumWidth(80);
    // The range matches Upload::percent(), which is clamped to 0..100.
    _bar->setRange(0, 100);
    _bar->setTextVisible(false);
    _bar->setFixedHeight(6);
    _bar->setProperty("fileName", upload.fileName);
    _bar->setStyleSheet(
        QStringLiteral("QProgressBar { background-color: %1; border: none; border-radius: 3px; }"
                       "QProgressBar::chunk { background-color: %2; border-radius: 3px; }")
            .arg(colors::border.name(), colors::accent.name()));
    // Reserving the width of "100%" keeps the bar from shifting as the text changes between, say,
    // "5%" and "100%".
    _percent->setMinimumWidth(QFontMetrics(_percent->font()).horizontalAdvance(QStringLiteral("100%")));
    _percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The cancel button's accessible name includes the file, unlike the generic tooltip, so
    // several rows can be told apart.
    _cancel->setAccessibleName(QStringLiteral("Cancelar envio de ") + tulvane::isolatedName(upload.fileName));
    _retry->setObjectName(QStringLiteral("uploadRetry"));
    _retry->setCursor(Qt::PointingHandCursor);
    _retry->setFont(TulvaneFonts::font(12, QFont::DemiBold));
    _retry->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                         " padding: 2px 6px; }"
                                         "QPushButton:focus { border: 1px solid %2; border-radius: 4px; }")
                              .arg(colors::accent.name(), colors::white.name()));
    clickOnEnter(_retry);
    _status->setWordWrap(true);

    // Stretch factors 2 and 5 split the spare width between the name and the bar. The percentage
    // and the buttons keep their own sizes.
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(_name, 2);
    line->addWidget(_bar, 5);
    line->addWidget(_percent);
    line->addWidget(_cancel);
    line->addWidget(_retry);
    line->addWidget(_discard);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addLayout(line);
    column->addWidget(_status);

    // Each lambda emits the stored _id, so a receiver needs no mapping from button to upload.
    connect(_cancel, &QAbstractButton::clicked, this, [this] { Q_EMIT cancelRequested(_id); });
    connect(_retry, &QAbstractButton::clicked, this, [this] { Q_EMIT retryRequested(_id); });
    connect(_discard, &QAbstractButton::clicked, this, [this] { Q_EMIT discardRequested(_id); });
    // Calling apply() last sets the initial value, visibility and status through the same code
    // used for later updates.
    apply(upload);
}

void UploadProgressRow::apply(const UploadsInFlight::Upload &upload)
{
    // Only two looks exist: failed, or running (stalled or not).
    const bool failed = upload.stage == UploadsInFlight::Stage::failed;
    _bar->setValue(upload.percent());
    _percent->setText(QString::number(upload.percent()) + QLatin1Char('%'));
    // The keyboard's place survives the swap of buttons: it goes to the button now in the same spot.
    const bool focusInRow = isAncestorOf(QApplication::focusWidget());
    _bar->setVisible(!failed);
    _percent->setVisible(!failed);
    _cancel->setVisible(!failed);
    _retry->setVisible(failed);
    _discard->setVisible(failed);
    // The cast gives both branches of the conditional the same pointer type.
    if (focusInRow)
        (failed ? static_cast<QWidget *>(_retry) : _cancel)->setFocus();

    QPalette palette = _status->palette();
    // Failure colour for a failed upload, amber for the stall notice. The palette is set on every
    // call, so a retried upload loses the failure colour.
    palette.setColor(QPalette::WindowText, failed ? colors::failureText : colors::amberLight);
    _status->setPalette(palette);
    // The status is chosen in this order: the shortened failure, then the stall notice, then
    // nothing. The tooltip carries the full failure text only while failed.
    _status->setText(failed ? shownFailure(upload.failure) : upload.stalled ? stallNotice() : QString());
    _status->setToolTip(failed ? upload.failure : QString());
    // An empty status hides the label, so the row takes no extra height while the upload moves.
    _status->setVisible(!_status->text().isEmpty());
}

QString UploadProgressRow::statusText() const
{
    // isVisibleTo(this) checks the label's own shown state relative to the row. The answer is
    // therefore the same whether or not the row itself is on screen yet.
    return _status->isVisibleTo(this) ? _status->text() : QString();
}

} // namespace vesk
