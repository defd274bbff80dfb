#pragma once

#include <QWidget>

namespace vesk {

// The microphone test's input level: an 8 px bar on a dark track, accent up to 0.85 and red above.
class LevelBar : public QWidget
{
    Q_OBJECT

public:
    explicit LevelBar(QWidget *parent = nullptr);

    qreal level() const { return _level; }
    void setLevel(qreal level);
    // The fill's colour for the current level.
    QColor fillColour() const;

    QSize sizeHint() const override { return {200, 8}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal _level = 0;
};

} // namespace vesk
