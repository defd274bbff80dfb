#pragma once

#include <QAbstractButton>

class QLabel;

namespace vesk {

// One of the exclusive camera cards: an icon, a title and a subtitle; the chosen one accent-framed
// with a check at its end. Its texts name the choice: a narrow card wraps them rather than cutting them.
class ChoiceCard : public QAbstractButton
{
    Q_OBJECT

public:
    ChoiceCard(QString icon, QString title, QString subtitle, QWidget *parent = nullptr);

    QString title() const { return _title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    QString _icon;
    QString _title;
    QLabel *_titleLabel;
    QLabel *_subtitleLabel;
};

} // namespace vesk
