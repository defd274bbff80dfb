#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <Qt>
#include <memory>
#include <optional>

class QMimeData;

namespace vesk::testsupport {

// A drag that another program (a file manager) runs over one of our windows, delivered as the window
// delivers it: to the widget under the point that takes drops (or its nearest ancestor that does), an
// enter followed by a move, then the drop. What the drag's source hears back is the answer.
class ForeignDrag
{
public:
    struct Answer
    {
        bool accepted = false;
        Qt::DropAction action = Qt::IgnoreAction;
        // The widget that had the events, if any took drops there.
        QPointer<QWidget> target;
    };

    // A list of local addresses, with the actions the source offers; Shift asks for a move.
    ForeignDrag(const QList<QUrl> &urls, Qt::DropActions possible,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    ~ForeignDrag();

    static QList<QUrl> localFiles(const QStringList &paths);

    // Enters at `point` of `window` (the top-level widget) and moves there.
    Answer hover(QWidget *window, QPoint point);
    // Hovers, then drops at `point`.
    Answer drop(QWidget *window, QPoint point);
    // Leaves the window without dropping.
    void leave();

    const QMimeData *mimeData() const { return _mime.get(); }

private:
    std::unique_ptr<QMimeData> _mime;
    Qt::DropActions _possible;
    Qt::KeyboardModifiers _modifiers;
    QPointer<QWidget> _target;
    Qt::DropAction _lastAccepted = Qt::IgnoreAction;
};

// `widget`'s point `at` (its centre by default) in its window's coordinates.
QPoint inWindow(const QWidget *widget, std::optional<QPoint> at = std::nullopt);

} // namespace vesk::testsupport
