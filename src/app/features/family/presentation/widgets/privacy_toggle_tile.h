#pragma once

#include <QFrame>

class QLabel;

namespace vesk {

namespace tulvane {
class TulvaneSwitch;
}

// One protection flag of the privacy sheet: title, description and a switch, in a card whose border
// and title weight follow the flag.
class PrivacyToggleTile : public QFrame
{
    Q_OBJECT

public:
    PrivacyToggleTile(const QString &title, const QString &description, bool value,
                      QWidget *parent = nullptr);

    void setValue(bool value);
    void setDescription(const QString &description);
    bool value() const;
    QString title() const;
    QString description() const;
    tulvane::TulvaneSwitch *toggle() const { return _switch; }

Q_SIGNALS:
    void toggled(bool value);

private:
    void restyle();

    QLabel *_title;
    QLabel *_description;
    tulvane::TulvaneSwitch *_switch;
};

} // namespace vesk
