/*
 * Wraps sheet content in a frameless, transparent scroll area that never scrolls sideways. Its
 * size hint asks for the content's full height at a width of at least 360 px.
 */
#include "sheet_scroll_area.h"

namespace vesk {

SheetScrollArea::SheetScrollArea(QWidget *content, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("sheetScroll"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A name the caller already gave the content is kept; only unnamed content becomes
    // "sheetContent".
    content->setObjectName(content->objectName().isEmpty() ? QStringLiteral("sheetContent")
                                                           : content->objectName());
    // The second selector reaches the viewport's child, the content widget, so neither the
    // viewport nor the content paints a background over the sheet.
    setStyleSheet(QStringLiteral("QScrollArea#sheetScroll, QScrollArea#sheetScroll > QWidget > QWidget"
                                 " { background: transparent; }"));
    setWidget(content);
}

// Example: content hinting 300×500 gets width 360. If its heightForWidth(360) is 450, the result
// is 360×500, because the height never drops below the content's own hint.
QSize SheetScrollArea::sizeHint() const
{
    const QWidget *content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    const QSize hint = content->sizeHint();
    const int w = qMax(hint.width(), 360);
    const int h = content->hasHeightForWidth() ? content->heightForWidth(w) : hint.height();
    return {w, qMax(h, hint.height())};
}

} // namespace vesk
