/*
 * A square tool button showing the family emoji; a click pushes a new FamilyHubView onto the page
 * navigator found from the button. openHub is static, so other places can open the hub the same
 * way without this button.
 */
#include "family_hub_button.h"

#include "core/page_navigator.h"
#include "family_style.h"
#include "features/family/presentation/views/family_hub_view.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

namespace vesk {

namespace colors = tulvane::colors;

FamilyHubButton::FamilyHubButton(AppScope &scope, const QString &tooltip, int side, QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("familyHubButton"));
    setText(family::familyEmoji());
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setFixedSize(side, side);
    setFont(tulvane::TulvaneFonts::font(20));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QStringLiteral("QToolButton#familyHubButton { background-color: %1; border: 1px solid %2;"
                                 " border-radius: 14px; color: %3; }"
                                 "QToolButton#familyHubButton:hover { background-color: %4; }"
                                 "QToolButton#familyHubButton:focus { border: 2px solid %5; }")
                      .arg(family::css(colors::panel), family::css(colors::border),
                           family::css(colors::white), family::css(colors::border),
                           family::css(colors::accent)));
    // scope is captured by reference, so the AppScope must outlive the button.
    connect(this, &QToolButton::clicked, this, [this, &scope] { openHub(scope, this); });
}

void FamilyHubButton::openHub(AppScope &scope, QWidget *from)
{
    // With no navigator above from, the click does nothing; otherwise each click builds a new
    // FamilyHubView and hands it to push.
    if (PageNavigator *navigator = PageNavigator::of(from))
        navigator->push(new FamilyHubView(scope));
}

} // namespace vesk
