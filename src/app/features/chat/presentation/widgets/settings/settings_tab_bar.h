#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QPushButton;

namespace vesk {

// A row of equal tabs in a rounded box: the chosen one filled with the accent. Arrow keys move between
// them; the tab page follows currentChanged.
class SettingsTabBar : public QWidget
{
    Q_OBJECT

public:
    SettingsTabBar(const QStringList &labels, int height, QWidget *parent = nullptr);

    int currentIndex() const;
    void setCurrentIndex(int index);
    QPushButton *tab(int index) const;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QButtonGroup *_group;
};

} // namespace vesk
