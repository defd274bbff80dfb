#pragma once

#include <QAbstractButton>

namespace vesk {

// One of the exclusive camera cards: an icon, a title and a subtitle; the chosen one accent-framed
// with a check at its end.
class ChoiceCard : public QAbstractButton
{
    Q_OBJECT

public:
    ChoiceCard(QString icon, QString title, QString subtitle, QWidget *parent = nullptr);

    QString title() const { return _title; }
    QSize sizeHint() const override { return {220, 64}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _icon;
    QString _title;
    QString _subtitle;
};

} // namespace vesk
