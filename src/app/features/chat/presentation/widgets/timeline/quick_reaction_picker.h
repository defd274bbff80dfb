#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace vesk {

// The strip of six quick reactions and a "+" that opens next to a message. An emoji goes to the chosen
// action; "+" opens the full emoji picker with the same action; a click outside closes it with nothing.
class QuickReactionPicker : public QWidget
{
    Q_OBJECT
public:
    using Chosen = std::function<void(const QString &emoji)>;
    using MorePicker = std::function<void(QWidget *context, Chosen chosen)>;

    static const QStringList &reactions();
    static QString moreValue() { return QStringLiteral("__more__"); }

    // Opens at the global position, kept inside the window of `context`.
    static QuickReactionPicker *show(QWidget *context, const QPoint &globalPos, Chosen chosen,
                                     MorePicker more);
    // The top-left corner of a strip of `size` opened at `point` in `window` (both global): its top at
    // the point, growing right from it on the window's left half and left from it on the right half,
    // then moved back to stay 8 px inside the window.
    static QPoint placement(const QPoint &point, const QSize &size, const QRect &window);
    // The first reaction takes the keyboard: arrows move along the strip, Return or Space chooses.
    void takeKeyboard();

Q_SIGNALS:
    // Emitted once when the strip closes: an emoji, moreValue(), or empty (closed outside).
    void closedWith(const QString &value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QuickReactionPicker(QWidget *context, Chosen chosen, MorePicker more);
    void finish(const QString &value);

    QPointer<QWidget> _context;
    Chosen _chosen;
    MorePicker _more;
    bool _finished = false;
};

} // namespace vesk
