/*
 * Builds a row of checkable push buttons inside a QButtonGroup and forwards the group's idClicked
 * as currentChanged. Each button's id is its label's position, so currentIndex, setCurrentIndex
 * and tab convert directly between indexes and buttons. Arrow-key moves go through
 * setCurrentIndex, so the keyboard emits the same signal as a click.
 */
#include "settings_tab_bar.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_settings_colors.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace vesk {

namespace colors = tulvane::colors;

SettingsTabBar::SettingsTabBar(const QStringList &labels, int height, QWidget *parent)
    : QWidget(parent)
    , _group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("settingsTabBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(height);
    // Bars 40 px or taller get the larger radius and the panel background, while shorter bars use
    // the page colour. For example, height 44 gives a box radius of 12 and a button radius of 10,
    // and height 32 gives 9 and 7.
    const int radius = height >= 40 ? 12 : 9;
    setStyleSheet(QStringLiteral("#settingsTabBar { background-color: %1; border-radius: %2px; }"
                                 "QPushButton { border: none; border-radius: %3px; color: %4;"
                                 " background: transparent; padding: 0 6px; }"
                                 "QPushButton:checked { background-color: %5; color: %6; }"
                                 "QPushButton:focus { border: 1px solid %7; }")
                      .arg(height >= 40 ? colors::panel.name() : colors::page.name())
                      .arg(radius)
                      .arg(radius - 2)
                      .arg(colors::mutedText.name(), colors::accent.name(),
                           tulvane::settingsColors::selectedTabText.name(), colors::nearWhite.name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(3);
    for (int i = 0; i < labels.size(); ++i) {
        auto *button = new QPushButton(labels.at(i), this);
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(tulvane::TulvaneFonts::font(13, QFont::Bold));
        // Six pixels are taken off for the 3 px layout margin above and below, so a 40 px bar gets
        // buttons at least 34 px tall.
        button->setMinimumHeight(height - 6);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The id is the label index. currentIndex returns it through checkedId, which is -1 when
        // no button is checked.
        _group->addButton(button, i);
        row->addWidget(button, 1);
    }
    // The first tab is checked silently: the connection is made only afterwards, and idClicked
    // fires only for clicks.
    if (!labels.isEmpty())
        _group->button(0)->setChecked(true);
    // idClicked covers only user clicks, so a change made in code has to emit currentChanged
    // itself, as setCurrentIndex does.
    connect(_group, &QButtonGroup::idClicked, this, &SettingsTabBar::currentChanged);
}

int SettingsTabBar::currentIndex() const
{
    return _group->checkedId();
}

void SettingsTabBar::setCurrentIndex(int index)
{
    // An unknown index or the tab that is already current changes nothing, so the signal fires
    // only on a real change.
    if (QAbstractButton *button = _group->button(index); button && !button->isChecked()) {
        button->setChecked(true);
        Q_EMIT currentChanged(index);
    }
}

QPushButton *SettingsTabBar::tab(int index) const
{
    // Returns null when no button has that id.
    return qobject_cast<QPushButton *>(_group->button(index));
}

void SettingsTabBar::keyPressEvent(QKeyEvent *event)
{
    const int count = int(_group->buttons().size());
    int next = -1;
    // The index wraps around. With three tabs, Right from index 2 gives 0, and Left from 0 gives
    // (0 + 3 - 1) % 3 = 2.
    if (event->key() == Qt::Key_Right)
        next = (currentIndex() + 1) % count;
    else if (event->key() == Qt::Key_Left)
        next = (currentIndex() + count - 1) % count;
    // Keys other than Left and Right go to the base class, so they are handled as usual.
    if (next < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    setCurrentIndex(next);
    // Focus moves with the selection, so the new tab shows the focus border.
    tab(next)->setFocus(Qt::TabFocusReason);
}

} // namespace vesk
