#pragma once

#include <QIcon>
#include <QWidget>

class QBoxLayout;
class QPushButton;

namespace vesk {

namespace tulvane {
class TulvaneSpinner;
}

// "Lembrar mais tarde"/"Fechar", "Atualizar Agora" (busy while downloading and verifying) and
// "Abrir Instalador" (disabled while its installer is checked); side by side at the right, or stacked at
// full width in the compact form.
class UpdateActionButtons : public QWidget
{
    Q_OBJECT

public:
    explicit UpdateActionButtons(QWidget *parent = nullptr);

    void setState(bool downloading, bool verifying, bool installerReady, bool installerKnown);
    void setCompact(bool compact);

    QPushButton *closeButton() const { return _close; }
    QPushButton *updateButton() const { return _update; }
    QPushButton *openButton() const { return _open; }

Q_SIGNALS:
    void closeClicked();
    void updateClicked();
    void openClicked();

private:
    void arrange();

    QPushButton *_close;
    QPushButton *_update;
    QPushButton *_open;
    tulvane::TulvaneSpinner *_spinner;
    QIcon _downloadIcon;
    QBoxLayout *_layout;
    bool _compact = false;
};

} // namespace vesk
