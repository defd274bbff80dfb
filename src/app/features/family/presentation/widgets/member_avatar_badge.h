#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace vesk {

// A member's emoji avatar in a filled circle, with an optional ring and an optional online dot at the
// lower right.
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
        int onlineDot = 0; // diameter; 0: no dot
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
