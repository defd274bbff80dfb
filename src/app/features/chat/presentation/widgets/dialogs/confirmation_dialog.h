#pragma once

#include <QWidget>
#include <functional>

class QPushButton;

namespace vesk {

namespace tulvane {
class TulvaneModalLayer;
}

// A red-framed question with "Cancelar" and one red button; the texts are shown as plain text, so a
// name inside them is never read as markup.
class ConfirmationDialog : public QWidget
{
    Q_OBJECT

public:
    // Opens it as a further layer over the window of `from`; `onConfirm` runs before the layer closes.
    static tulvane::TulvaneModalLayer *show(QWidget *from, const QString &title, const QString &text,
                                            const QString &confirmLabel, std::function<void()> onConfirm);

    ConfirmationDialog(const QString &title, const QString &text, const QString &confirmLabel,
                       QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QPushButton *confirmButton() const { return _confirm; }
    QPushButton *cancelButton() const { return _cancel; }

private:
    static constexpr int kWidth = 400;

    QPushButton *_confirm;
    QPushButton *_cancel;
};

} // namespace vesk
