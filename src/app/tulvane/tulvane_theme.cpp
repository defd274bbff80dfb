/*
 * Builds the theme's colour scheme, palette and style sheet, and installs them once on the running
 * QApplication. A TulvaneTheme holds two schemes. _scheme feeds the palette. _componentScheme
 * feeds the style sheet and the palette's button colours. build fills both from buildColorScheme
 * with its default argument, and buildDark swaps only _scheme for the dark one. install marks the
 * application with a dynamic property so that later calls return early, then sets the Fusion
 * style, the body font, the palette and the style sheet in that order.
 */
#include "tulvane/tulvane_theme.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_colour_mix.h"
#include "tulvane/tulvane_contrast.h"
#include "tulvane/tulvane_fonts.h"

#include <QApplication>

namespace vesk::tulvane {

namespace {

// The mark lives as a dynamic property on the application object, so isInstalled reads it from
// whichever application instance exists.
const char *const kInstalledProperty = "tulvaneThemeInstalled";

QString css(const QColor &colour)
{
    // Alpha stays on the 0 to 255 scale. A colour with alphaF 0.38, for example, comes out at
    // about 97.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

} // namespace

TulvaneColorScheme TulvaneTheme::buildColorScheme(bool isDark)
{
    TulvaneColorScheme scheme;
    scheme.isDark = isDark;
    scheme.primary = colors::navyPrimary;
    // In dark mode the on-colours for primary and error turn black, and white otherwise.
    // Background switches between the dark background and white. Every other role has the same
    // value in both modes.
    scheme.onPrimary = isDark ? colors::black : colors::white;
    scheme.secondary = colors::accent;
    scheme.onSecondary = colors::black;
    scheme.error = colors::schemeError;
    scheme.onError = isDark ? colors::black : colors::white;
    scheme.surface = colors::slateSurface;
    scheme.onSurface = colors::nearWhite;
    scheme.background = isDark ? colors::darkBackground : colors::white;
    scheme.onBackground = colors::nearWhite;
    return scheme;
}

TulvaneTheme TulvaneTheme::build()
{
    TulvaneTheme theme;
    theme._scheme = buildColorScheme();
    // The component scheme is copied here, before any dark override. The style sheet and the
    // palette's button colour therefore use these values in both forms.
    theme._componentScheme = theme._scheme;
    return theme;
}

TulvaneTheme TulvaneTheme::buildDark()
{
    TulvaneTheme theme = build();
    // Only the palette's scheme turns dark; _componentScheme stays the one build made.
    theme._scheme = buildColorScheme(true);
    return theme;
}

void TulvaneTheme::install()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // Without a QApplication, or when the application is already marked, nothing is done.
    if (!app || isInstalled())
        return;
    app->setProperty(kInstalledProperty, true);
    // The fonts are loaded before bodyFont is asked for below.
    TulvaneFonts::load();
    // The style first: setting a style hands it the palette, which would undo ours.
    QApplication::setStyle(QStringLiteral("Fusion"));
    // install applies the dark form in every case.
    const TulvaneTheme theme = buildDark();
    QApplication::setFont(TulvaneFonts::bodyFont());
    QApplication::setPalette(theme.palette());
    app->setStyleSheet(theme.styleSheet());
}

bool TulvaneTheme::isInstalled()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->property(kInstalledProperty).toBool();
}

QPalette TulvaneTheme::palette() const
{
    const TulvaneColorScheme &s = _scheme;
    QPalette p;
    // All three colour groups get the same roles here. After the loop, the disabled group gets its
    // own text and button colours.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, s.background);
        p.setColor(group, QPalette::WindowText, s.onBackground);
        p.setColor(group, QPalette::Base, s.surface);
        p.setColor(group, QPalette::AlternateBase, colors::page);
        p.setColor(group, QPalette::Text, s.onSurface);
        // The placeholder is the surface text colour at 60% alpha.
        p.setColor(group, QPalette::PlaceholderText, withAlpha(s.onSurface, 0.6));
        // Buttons are a component style: navy with white text in both forms.
        p.setColor(group, QPalette::Button, _componentScheme.primary);
        // ButtonText is white in every group at this point; the disabled group's value is replaced
        // after the loop.
        p.setColor(group, QPalette::ButtonText, colors::white);
        p.setColor(group, QPalette::BrightText, s.error);
        p.setColor(group, QPalette::Highlight, s.secondary);
        p.setColor(group, QPalette::HighlightedText, s.onSecondary);
        p.setColor(group, QPalette::Link, s.secondary);
        p.setColor(group, QPalette::LinkVisited, s.secondary);
        p.setColor(group, QPalette::ToolTipBase, s.surface);
        p.setColor(group, QPalette::ToolTipText, s.onSurface);
        p.setColor(group, QPalette::Light, colors::border.lighter(130));
        p.setColor(group, QPalette::Midlight, colors::border);
        p.setColor(group, QPalette::Mid, colors::border);
        p.setColor(group, QPalette::Dark, colors::rail);
        p.setColor(group, QPalette::Shadow, colors::black);
    }
    // Disabled text is the surface text at 38% and the disabled button fill at 12%, the same
    // fractions the style sheet uses for disabled push buttons.
    const QColor disabledText = withAlpha(s.onSurface, 0.38);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Button, withAlpha(s.onSurface, 0.12));
    return p;
}

QString TulvaneTheme::styleSheet() const
{
    // Every colour in the sheet comes from _componentScheme, so build and buildDark produce the
    // same sheet.
    const TulvaneColorScheme &c = _componentScheme;
    const QString primary = css(c.primary);
    const QString surface = css(c.surface);
    const QString onSurface = css(c.onSurface);
    const QString white = css(colors::white);
    const QString transparent = css(colors::transparent);
    const QString disabledFill = css(withAlpha(c.onSurface, 0.12));
    const QString disabledText = css(withAlpha(c.onSurface, 0.38));
    // The secondary colour marks focus: it becomes the border of focused push buttons, outlined
    // and text buttons, and chips.
    const QString focusRing = css(c.secondary);
    // Outlined and text buttons draw their label straight on the surface: the navy primary would be
    // nearly invisible on the dark surfaces, so it is lifted to a readable palette colour.
    const QString onSurfaceRole = css(readableOn(c.primary, c.surface));

    // Each block is one template whose %n places are filled by arg in order, and a number used
    // twice takes the same colour twice. Rules with a tulvaneRole attribute select only widgets
    // that carry that property. Being more specific, they override the plain QPushButton look.
    QString sheet;
    // Buttons: elevated is the default look of a push button.
    sheet += QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %1;"
                            " border-radius: 12px; padding: 11px 23px; }\n"
                            "QPushButton:hover { background-color: %3; border-color: %3; }\n"
                            "QPushButton:pressed { background-color: %4; border-color: %4; }\n"
                            "QPushButton:focus { border-color: %5; }\n"
                            "QPushButton:disabled { background-color: %6; border-color: %7; color: %8; }\n")
                 .arg(primary, white, css(c.primary.lighter(150)), css(c.primary.lighter(190)), focusRing,
                      disabledFill, transparent, disabledText);
    // Outlined and text buttons share a transparent fill, the readable label colour and a faint
    // secondary hover fill. Text buttons hide their border by making it transparent and use less
    // padding, 7 by 15 against 11 by 23.
    sheet += QStringLiteral("QPushButton[tulvaneRole=\"outlined\"] { background-color: %1; color: %2;"
                            " border: 1px solid %2; }\n"
                            "QPushButton[tulvaneRole=\"outlined\"]:hover,"
                            " QPushButton[tulvaneRole=\"text\"]:hover { background-color: %3; }\n"
                            "QPushButton[tulvaneRole=\"outlined\"]:focus { border-color: %4; }\n"
                            "QPushButton[tulvaneRole=\"text\"] { background-color: %1; color: %2;"
                            " border: 1px solid %1; padding: 7px 15px; }\n"
                            "QPushButton[tulvaneRole=\"text\"]:focus { border-color: %4; }\n")
                 .arg(transparent, onSurfaceRole, css(withAlpha(c.secondary, 0.12)), focusRing);
    // A link keeps a transparent 1px border, so when focus colours that border the text does not
    // move.
    sheet += QStringLiteral("QPushButton[tulvaneRole=\"link\"] { background-color: %1; color: %2;"
                            " border: 1px solid %1; border-radius: 4px; padding: 0px 2px;"
                            " text-decoration: underline; }\n"
                            "QPushButton[tulvaneRole=\"link\"]:hover { color: %3; }\n"
                            "QPushButton[tulvaneRole=\"link\"]:focus { border-color: %2; }\n")
                 .arg(transparent, css(c.secondary), css(c.secondary.lighter(125)));
    // Push and tool buttons with the fab role take the primary fill and white text, and are at
    // least 54 px each way.
    sheet += QStringLiteral("QPushButton[tulvaneRole=\"fab\"], QToolButton[tulvaneRole=\"fab\"] {"
                            " background-color: %1; color: %2; border: 1px solid %1; border-radius: 24px;"
                            " min-width: 54px; min-height: 54px; padding: 0px 15px; }\n")
                 .arg(primary, white);
    // Unchecked chips use the surface with a border-coloured outline; checked ones take the
    // primary fill and border.
    sheet += QStringLiteral("QPushButton[tulvaneRole=\"chip\"] { background-color: %1; color: %2;"
                            " border: 1px solid %3; border-radius: 12px; padding: 5px 11px; }\n"
                            "QPushButton[tulvaneRole=\"chip\"]:checked { background-color: %4;"
                            " border-color: %4; }\n"
                            "QPushButton[tulvaneRole=\"chip\"]:focus { border-color: %5; }\n")
                 .arg(surface, onSurface, css(colors::border), primary, focusRing);
    // Surfaces.
    sheet += QStringLiteral("QFrame[tulvaneRole=\"card\"] { background-color: %1; border-radius: 12px; }\n"
                            "QFrame[tulvaneRole=\"dialog\"] { background-color: %1; border-radius: 24px; }\n"
                            "QFrame[tulvaneRole=\"sheet\"] { background-color: %1;"
                            " border-top-left-radius: 24px; border-top-right-radius: 24px; }\n"
                            "QFrame[tulvaneRole=\"appbar\"] { background-color: %1; color: %2; }\n")
                 .arg(surface, onSurface);
    // Plain text inputs: outlined, not filled.
    sheet
        += QStringLiteral(
               "QLineEdit, QTextEdit, QPlainTextEdit, QComboBox { background-color: %1;"
               " color: %2; border: 1px solid %3; border-radius: 12px; padding: 11px 15px;"
               " selection-background-color: %4; selection-color: %5; }\n"
               "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus,"
               " QComboBox:focus { border: 2px solid %6; padding: 10px 14px; }\n"
               "QLineEdit[tulvaneBare=\"true\"], QLineEdit[tulvaneBare=\"true\"]:focus,"
               " QPlainTextEdit[tulvaneBare=\"true\"], QPlainTextEdit[tulvaneBare=\"true\"]:focus {"
               " border: none; padding: 0px; background-color: %1; }\n")
               .arg(transparent, onSurface, css(c.outline()), css(c.secondary), css(c.onSecondary), primary);
    // Pop-ups and scroll bars in the dark look.
    sheet += QStringLiteral(
                 "QToolTip { background-color: %1; color: %2; border: 1px solid %3; padding: 6px; }\n"
                 "QMenu { background-color: %1; color: %2; border: 1px solid %3; padding: 6px 0px; }\n"
                 "QMenu::item { padding: 8px 20px; }\n"
                 "QMenu::item:selected { background-color: %4; }\n"
                 "QMenu::separator { height: 1px; background: %3; margin: 4px 0px; }\n")
                 .arg(surface, onSurface, css(colors::border), css(withAlpha(c.secondary, 0.25)));
    // Scroll bars have a transparent 10 px groove. The arrow buttons are shrunk to 0, so the
    // handle can travel the full length, and the handle is at least 32 px long.
    sheet += QStringLiteral(
                 "QScrollBar:vertical { background: %1; width: 10px; margin: 0px; }\n"
                 "QScrollBar:horizontal { background: %1; height: 10px; margin: 0px; }\n"
                 "QScrollBar::handle:vertical { background: %2; border-radius: 4px; min-height: 32px;"
                 " margin: 1px; }\n"
                 "QScrollBar::handle:horizontal { background: %2; border-radius: 4px; min-width: 32px;"
                 " margin: 1px; }\n"
                 "QScrollBar::handle:hover { background: %3; }\n"
                 "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }\n"
                 "QScrollBar::add-page, QScrollBar::sub-page { background: %1; }\n")
                 .arg(transparent, css(colors::border), css(colors::border.lighter(140)));
    return sheet;
}

} // namespace vesk::tulvane
