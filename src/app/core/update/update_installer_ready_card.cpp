/*
 * Builds the green ready card: a check mark beside a title and a path label that stays hidden
 * until setInstallerPath gets a non-empty path. The full path is kept in _fullPath. refreshPath
 * redraws the label from it whenever the path is set or the card is resized, fitting it to at most
 * two lines, because the label's width decides where the lines break.
 */
#include "update_installer_ready_card.h"

#include "tulvane/tulvane_colors.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextLayout>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// At most two lines, the second cut with an ellipsis.
QString twoLines(const QString &text, const QFont &font, int width)
{
    // A width of zero or less, as before the first layout, returns the text unfitted. The next
    // resize fits it again.
    if (width <= 0)
        return text;
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return text;
    }
    // Only the first line is laid out at this width. For example, when 40 of 100 characters fit,
    // the result is those 40, a line break, and the other 60 cut with an ellipsis to the same
    // width.
    first.setLineWidth(width);
    const int firstEnd = first.textStart() + first.textLength();
    layout.endLayout();
    if (firstEnd >= text.size())
        return text;
    return text.left(firstEnd) + QLatin1Char('\n')
        + metrics.elidedText(text.mid(firstEnd), Qt::ElideRight, width);
}

} // namespace

UpdateInstallerReadyCard::UpdateInstallerReadyCard(QWidget *parent)
    : QFrame(parent)
    , _path(new QLabel)
{
    setObjectName(QStringLiteral("updateReadyCard"));
    // The ID selector keeps the background and radius off the labels inside, which are QFrames too
    // and would match a plain QFrame rule.
    setStyleSheet(QStringLiteral("QFrame#updateReadyCard { background-color: %1; border-radius: 12px; }"
                                 " QLabel { background: transparent; color: %2; }")
                      .arg(colors::successSurface.name(), colors::successText.name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto *check = new QLabel(QStringLiteral("✔"));
    check->setStyleSheet(QStringLiteral("font-size: 20px;"));
    row->addWidget(check, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *title = new QLabel(QStringLiteral("Instalador pronto para execução!"));
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(title);
    _path->setObjectName(QStringLiteral("updateInstallerPath"));
    _path->setTextFormat(Qt::PlainText);
    _path->setStyleSheet(QStringLiteral("font-size: 12px;"));
    _path->hide();
    column->addWidget(_path);
    row->addLayout(column, 1);
}

void UpdateInstallerReadyCard::setInstallerPath(const QString &path)
{
    _fullPath = path;
    _path->setVisible(!path.isEmpty());
    // Escaped so the tooltip shows the path literally, even when it reads like rich text.
    _path->setToolTip(QDir::toNativeSeparators(path).toHtmlEscaped());
    refreshPath();
}

void UpdateInstallerReadyCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    refreshPath();
}

void UpdateInstallerReadyCard::refreshPath()
{
    // An empty path leaves the label's old text in place; setInstallerPath has already hidden the
    // label.
    if (_fullPath.isEmpty())
        return;
    const QString text = QStringLiteral("Arquivo: ") + QDir::toNativeSeparators(_fullPath);
    _path->setText(twoLines(text, _path->font(), _path->width()));
}

} // namespace vesk
