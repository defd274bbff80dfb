/*
 * Builds a red-framed yes/no question and shows it as a modal layer. show() creates the widget,
 * hands it to the overlay of the window of `from`, and then wires both buttons to the returned
 * layer. Cancel only dismisses. Confirm runs the caller's callback first and then dismisses with
 * result 1.
 */
#include "features/chat/presentation/widgets/dialogs/confirmation_dialog.h"

#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_overlay.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

namespace tc = tulvane::colors;

tulvane::TulvaneModalLayer *ConfirmationDialog::show(QWidget *from, const QString &title, const QString &text,
                                                     const QString &confirmLabel,
                                                     std::function<void()> onConfirm)
{
    auto *dialog = new ConfirmationDialog(title, text, confirmLabel);
    tulvane::TulvaneLayerOptions options;
    // The frame is drawn by the content: red, around the surface.
    options.bareContent = true;
    // Focus starts on Cancel, so a key pressed right after opening does not trigger the red
    // action.
    options.initialFocus = dialog->cancelButton();
    tulvane::TulvaneModalLayer *layer = tulvane::TulvaneOverlay::of(from).showDialog(dialog, options);
    // The layer is the connection context, so these handlers are removed together with the layer.
    QObject::connect(dialog->cancelButton(), &QPushButton::clicked, layer, [layer] { layer->dismiss(); });
    QObject::connect(dialog->confirmButton(), &QPushButton::clicked, layer,
                     [layer, confirm = std::move(onConfirm)] {
                         // A click that arrives after the layer has already finished must not run
                         // onConfirm a second time.
                         if (layer->isFinished())
                             return;
                         confirm();
                         layer->dismiss(1);
                     });
    return layer;
}

// The outer widget has no margins and only holds the frame. With bareContent set, the frame's 2 px
// red border and 20 px radius are the only visible edge.
ConfirmationDialog::ConfirmationDialog(const QString &title, const QString &text, const QString &confirmLabel,
                                       QWidget *parent)
    : QWidget(parent)
    , _confirm(dialogs::dangerButton(confirmLabel))
    , _cancel(dialogs::roleButton(QStringLiteral("Cancelar"), tulvane::TulvaneRole::TextButton))
{
    setObjectName(QStringLiteral("confirmationDialog"));
    // 400 px where the window has room, narrower in a narrow one.
    setMaximumWidth(kWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("confirmationFrame"));
    frame->setStyleSheet(
        QStringLiteral("QFrame#confirmationFrame { background-color: %1; border: 2px solid %2;"
                       " border-radius: 20px; }")
            .arg(dialogs::cssColour(tc::slateSurface), dialogs::cssColour(tc::badgeRed)));
    outer->addWidget(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);
    QLabel *heading = dialogs::plainLabel(title, 18, QFont::Bold, tc::failureText);
    heading->setObjectName(QStringLiteral("confirmationTitle"));
    layout->addWidget(heading);
    QLabel *body = dialogs::plainLabel(text, 14);
    body->setObjectName(QStringLiteral("confirmationText"));
    body->setWordWrap(true);
    layout->addWidget(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    _cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(_cancel);
    _confirm->setObjectName(QStringLiteral("confirmButton"));
    buttons->addWidget(_confirm);
    layout->addLayout(buttons);
    setTabOrder(_cancel, _confirm);
}

// The height is asked of the layout at the fixed 400 px width, so the word-wrapped body text gets
// the lines it needs.
QSize ConfirmationDialog::sizeHint() const
{
    return {kWidth, heightForWidth(kWidth)};
}

} // namespace vesk
