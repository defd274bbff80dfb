/*
 * Lays out a bold heading over a bordered, rounded box that holds the notes in one label. The
 * label wraps its text and can be selected with the mouse but not edited.
 */
#include "update_release_notes.h"

#include "tulvane/tulvane_colors.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

UpdateReleaseNotes::UpdateReleaseNotes(const QString &notes, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *heading = new QLabel(QStringLiteral("O que há de novo:"));
    heading->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(colors::nearWhite.name()));
    column->addWidget(heading);

    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("updateNotesBox"));
    // The ID selector draws the border on the box alone. The label inside is a QFrame as well and
    // would match a plain QFrame rule.
    box->setStyleSheet(QStringLiteral("QFrame#updateNotesBox { background-color: %1; border: 1px solid %2;"
                                      " border-radius: 12px; }")
                           .arg(colors::page.name(), colors::border.name()));
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(14, 12, 14, 12);
    _notes = new QLabel(notes);
    _notes->setObjectName(QStringLiteral("updateNotes"));
    // Release notes come from outside: never read as markup.
    _notes->setTextFormat(Qt::PlainText);
    _notes->setWordWrap(true);
    _notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // border: none keeps the label free of any frame rule it could pick up from its parents.
    _notes->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: none;").arg(colors::nearWhite.name()));
    inner->addWidget(_notes);
    column->addWidget(box);
}

} // namespace vesk
