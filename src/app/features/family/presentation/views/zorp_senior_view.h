#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vesk {

class AppScope;
class SeniorSosButton;

// The whole interface of a device in senior mode: large speed-dial cards of the family's managers and
// the SOS control at the bottom. Its only way out is "Modo Padrão", which after a confirmation stores
// the standard mode; the gate then shows the main view. It keeps no state: the list follows the family
// holder, the SOS control the SOS holder.
class ZorpSeniorView : public QWidget
{
    Q_OBJECT

public:
    explicit ZorpSeniorView(AppScope &scope, QWidget *parent = nullptr);

    QPushButton *exitButton() const { return _exit; }
    SeniorSosButton *sosButton() const;
    // The notice a speed-dial button shows: what the button does not do yet, and the phone if known.
    static QString speedDialNotice(const QString &lead, const QString &name,
                                   const std::optional<QString> &phone);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildTopBar();
    void rebuild();
    void showNotice(const QString &text);
    void confirmExit();

    AppScope &_scope;
    QPushButton *_exit = nullptr;
    QScrollArea *_scroll;
    QVBoxLayout *_sosSlot;
    QPointer<SeniorSosButton> _sos;
};

} // namespace vesk
