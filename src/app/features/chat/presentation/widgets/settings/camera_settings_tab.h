#pragma once

#include <QWidget>

class QButtonGroup;
class QComboBox;

namespace vesk {

class ChoiceCard;

// "Câmera": the preferred camera as two exclusive cards and the recording quality as a drop-down.
class CameraSettingsTab : public QWidget
{
    Q_OBJECT

public:
    explicit CameraSettingsTab(QWidget *parent = nullptr);

    // Shows the values without reporting them as choices.
    void showValues(const QString &position, const QString &quality);
    ChoiceCard *frontCard() const { return _front; }
    ChoiceCard *backCard() const { return _back; }
    QComboBox *qualityBox() const { return _quality; }

Q_SIGNALS:
    void positionChosen(const QString &position);
    void qualityChosen(const QString &quality);

private:
    ChoiceCard *_front;
    ChoiceCard *_back;
    QButtonGroup *_positions;
    QComboBox *_quality;
};

} // namespace vesk
