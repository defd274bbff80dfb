#pragma once

#include <QWidget>

namespace vesk {

// The dialog's top: a rocket in a gradient square, the offered version's title cut to one line, and
// the running version beside the offered one in a green badge.
class UpdateDialogHeader : public QWidget
{
    Q_OBJECT

public:
    UpdateDialogHeader(const QString &title, const QString &runningVersion, const QString &offeredVersion,
                       QWidget *parent = nullptr);

    void setCompact(bool compact);
    QString title() const { return _title; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int iconSide() const { return _compact ? 40 : 52; }

    QString _title;
    QString _running;
    QString _offered;
    bool _compact = false;
};

} // namespace vesk
