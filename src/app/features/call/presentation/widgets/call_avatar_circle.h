#pragma once

#include <QWidget>

namespace vesk {

// The 96 px circle of the call cards: an accent tint ringed in accent, the person's avatar emoji inside.
class CallAvatarCircle : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDiameter = 96;

    explicit CallAvatarCircle(QWidget *parent = nullptr);

    // "👤" when `avatar` is blank.
    void setAvatar(const QString &avatar);
    QString avatar() const { return _avatar; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _avatar;
};

} // namespace vesk
