/*
 * Builds the confirmation content and shows it as a dialog on the overlay of over; the stay button
 * closes it with result 0 and the red button closes it with result 1, then runs onConfirm. Both
 * connections use the layer as their context, and the returned layer lets the caller follow or
 * close the dialog itself.
 */
#include "family_confirm_dialog.h"

#include "family_style.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

tulvane::TulvaneModalLayer *showFamilyConfirm(QWidget *over, const QString &title, const QString &text,
                                              const QString &stayText, const QString &confirmText,
                                              std::function<void()> onConfirm)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("familyConfirm"));
    content->setMinimumWidth(380);
    content->setMaximumWidth(460);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    QLabel *heading = family::label(title, 19, QFont::Bold, colors::white, true);
    heading->setObjectName(QStringLiteral("confirmTitle"));
    column->addWidget(heading);
    QLabel *body = family::label(text, 15, QFont::Normal, colors::nearWhite, true);
    body->setObjectName(QStringLiteral("confirmText"));
    column->addWidget(body);
    column->addSpacing(6);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *stay = family::textButton(stayText, QIcon(), colors::accent, 15);
    stay->setObjectName(QStringLiteral("confirmStay"));
    QPushButton *confirm
        = family::filledButton(confirmText, QIcon(), colors::dangerRed, colors::white, 10, 40);
    confirm->setObjectName(QStringLiteral("confirmAction"));
    buttons->addWidget(stay);
    buttons->addWidget(confirm);
    column->addLayout(buttons);

    tulvane::TulvaneLayerOptions options;
    options.surface = colors::panel;
    // Focus starts on the button that only closes, so a stray key press does not confirm.
    options.initialFocus = stay;
    tulvane::TulvaneModalLayer *layer = tulvane::TulvaneOverlay::of(over).showDialog(content, options);
    // The QPointer lets the lambdas check that the layer still exists before they call dismiss on
    // it.
    QPointer<tulvane::TulvaneModalLayer> guard(layer);
    QObject::connect(stay, &QPushButton::clicked, layer, [guard] {
        if (guard)
            guard->dismiss(0);
    });
    QObject::connect(confirm, &QPushButton::clicked, layer, [guard, onConfirm = std::move(onConfirm)] {
        // isFinished stops a second click, made while the layer is closing, from running onConfirm
        // again.
        if (!guard || guard->isFinished())
            return;
        // The dialog closes before the callback runs, so anything onConfirm opens is not stacked
        // under this dialog. An empty onConfirm only closes it.
        guard->dismiss(1);
        if (onConfirm)
            onConfirm();
    });
    return layer;
}

} // namespace vesk
