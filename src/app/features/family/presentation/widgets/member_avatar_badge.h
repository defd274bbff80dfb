#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace vesk {

// A member's emoji avatar in a filled circle, with an optional ring.
class MemberAvatarBadge : public QWidget
{
    Q_OBJECT

public:
    struct Look
    {
        int side = 44;
        int emojiPx = 22;
        QColor fill;
        QColor ring; // invalid: no ring
        qreal ringWidth = 0;
    };

    MemberAvatarBadge(const QString &emoji, const Look &look, QWidget *parent = nullptr);

    QString emoji() const { return _emoji; }
    const Look &look() const { return _look; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _emoji;
    Look _look;
};

} // namespace vesk
