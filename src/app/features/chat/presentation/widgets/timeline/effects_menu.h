#pragma once

#include "timeline_hooks.h"

#include <QList>
#include <QMenu>
#include <functional>

namespace vesk {

// The bubble's menu of full-screen effects: each entry its emoji, then its name in the effect's own
// colour. Choosing one hands its type on.
class EffectsMenu : public QMenu
{
public:
    using Chosen = std::function<void(ZorpEffectType type)>;

    // Opens at the global position, kept inside the window of `context`; deletes itself when closed.
    static EffectsMenu *show(QWidget *context, const QList<EffectMenuEntry> &entries, const QPoint &globalPos,
                             Chosen chosen);

    // Where an entry's name is drawn, in the menu's coordinates.
    QRect nameRect(const QAction *action) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    EffectsMenu(const QList<EffectMenuEntry> &entries, Chosen chosen, QWidget *parent);
    const EffectMenuEntry &entryOf(const QAction *action) const;

    QList<EffectMenuEntry> _entries;
    int _nameLeft;
};

} // namespace vesk
