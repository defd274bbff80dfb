#pragma once

#include "tulvane/tulvane_role.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QPainter;

namespace vesk {
class MediaImageCache;
}

class QFrame;
class QLabel;
class QPainter;
class QPushButton;
class QRect;
class QRectF;
class QToolButton;

// The small pieces the channel and contact dialogs are built from, so they look alike.
namespace vesk::dialogs {

QString cssColour(const QColor &colour);

// A plain-text label (names and topics from outside are never read as markup).
QLabel *plainLabel(const QString &text, int pixelSize = 14, QFont::Weight weight = QFont::Normal,
                   const QColor &colour = {});
QPushButton *roleButton(const QString &text, tulvane::TulvaneRole role);
// White text on the danger red.
QPushButton *dangerButton(const QString &text);
// The "✕" at the right of a dialog's title row.
QToolButton *closeButton();
QFrame *divider();

// A person with a plus, drawn in `colour`.
QIcon personAddIcon(const QColor &colour);
// One glyph drawn as a small icon (a field's leading "@", a search loupe).
QIcon glyphIcon(const QString &glyph, const QColor &colour);

// Row painting shared by the dialogs' list delegates.
// A person's avatar in a circle as every screen draws it (the photo when there is one, else the emoji);
// an online dot at its lower right when `online` is given.
void paintAvatar(QPainter &painter, const QRectF &circle, const QString &emoji, const QString &photoUrl,
                 MediaImageCache *cache, const bool *online = nullptr);
// A rounded badge whose left edge is at `left`, centred on `centreY`; returns its width.
int paintBadge(QPainter &painter, int left, int centreY, const QString &text, const QColor &colour);
void paintRowDivider(QPainter &painter, const QRect &row);
// `menu` entries show outside texts: a lone "&" would become a shortcut mark.
QString menuText(const QString &text);

} // namespace vesk::dialogs
