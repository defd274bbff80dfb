/*
 * Builds the emoji page: a filter field, and under it a stack of two views, the category view (a
 * tab bar over a stack of one grid per category) and one combined grid. Category tabs and category
 * grids are added together in one loop, so a tab's index matches its grid's index in the stack.
 * Every grid's emojiChosen is forwarded as this page's own signal. Filter text only switches
 * between the two views; it never narrows which emojis appear.
 */
#include "features/chat/presentation/widgets/fx/emoji_picker_tab.h"

#include "features/chat/presentation/widgets/fx/emoji_grid_view.h"
#include "features/chat/presentation/widgets/fx/emoji_table.h"
#include "features/chat/presentation/widgets/fx/fx_icons.h"
#include "tulvane/tulvane_effect_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace vesk {

namespace fxc = tulvane::colors::fx;

namespace { } // namespace

EmojiPickerTab::EmojiPickerTab(QWidget *parent)
    : QWidget(parent)
    , _filter(new QLineEdit(this))
    , _categories(new QTabBar(this))
    , _categoryPages(new QStackedWidget(this))
    , _combined(new EmojiGridView(combinedEmojis(), this))
    , _views(new QStackedWidget(this))
{
    _filter->setObjectName(QStringLiteral("emojiFilter"));
    _filter->setPlaceholderText(QStringLiteral("Filtrar emoji..."));
    _filter->setFixedHeight(34);
    _filter->setFont(tulvane::TulvaneFonts::font(13));
    _filter->addAction(FxIcons::search(QColor::fromRgba(fxc::pickerMuted)), QLineEdit::LeadingPosition);
    _filter->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 8px;"
                       " color: %3; padding: 0 8px; }")
            .arg(fxc::css(fxc::pickerField), fxc::css(fxc::pickerBorder), fxc::css(fxc::white)));
    // The placeholder colour comes from the palette; the stylesheet sets only the typed text's
    // colour.
    QPalette hint = _filter->palette();
    hint.setColor(QPalette::PlaceholderText, QColor::fromRgba(fxc::pickerHint));
    _filter->setPalette(hint);

    _categories->setObjectName(QStringLiteral("emojiCategories"));
    _categories->setExpanding(false);
    // Tabs keep their natural width, so scroll arrows appear when they do not fit.
    _categories->setUsesScrollButtons(true);
    _categories->setDrawBase(false);
    _categories->setFixedHeight(30);
    _categories->setFont(tulvane::TulvaneFonts::font(11, QFont::Bold));
    _categories->setStyleSheet(
        QStringLiteral("QTabBar::tab { background: transparent; color: %1; padding: 4px 8px; border: none;"
                       " border-bottom: 2px solid transparent; }"
                       " QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }"
                       // The scroll arrows, shown when the tabs do not fit.
                       " QTabBar QToolButton { background: %3; border: 1px solid %4; border-radius: 6px;"
                       " color: %1; }"
                       " QTabBar QToolButton:disabled { color: %5; }")
            .arg(fxc::css(fxc::pickerMuted), fxc::css(fxc::pickerAccent), fxc::css(fxc::pickerField),
                 fxc::css(fxc::pickerBorder), fxc::css(fxc::pickerHint)));
    for (const EmojiCategory &category : emojiCategories()) {
        // A tab label would take "&" as a shortcut mark.
        QString label = category.name;
        // For example "💻 Tech & Dev" becomes "💻 Tech && Dev", which the tab shows with one
        // ampersand.
        _categories->addTab(label.replace(QLatin1Char('&'), QStringLiteral("&&")));
        auto *grid = new EmojiGridView(category.emojis, _categoryPages);
        // Signal-to-signal connection: a choice in any category grid is re-emitted unchanged.
        connect(grid, &EmojiGridView::emojiChosen, this, &EmojiPickerTab::emojiChosen);
        _categoryPages->addWidget(grid);
    }
    connect(_categories, &QTabBar::currentChanged, _categoryPages, &QStackedWidget::setCurrentIndex);
    connect(_combined, &EmojiGridView::emojiChosen, this, &EmojiPickerTab::emojiChosen);

    auto *categoryView = new QWidget(_views);
    auto *categoryLayout = new QVBoxLayout(categoryView);
    categoryLayout->setContentsMargins(0, 0, 0, 0);
    categoryLayout->setSpacing(6);
    categoryLayout->addWidget(_categories);
    categoryLayout->addWidget(_categoryPages, 1);
    // Added first, so the category view is index 0, which applyFilter selects by index.
    _views->addWidget(categoryView);
    _views->addWidget(_combined);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 8);
    layout->setSpacing(8);
    layout->addWidget(_filter);
    layout->addWidget(_views, 1);
    connect(_filter, &QLineEdit::textChanged, this, &EmojiPickerTab::applyFilter);
    // Focus given to the page goes to the filter field.
    setFocusProxy(_filter);
}

int EmojiPickerTab::selectedCategory() const
{
    return _categories->currentIndex();
}

bool EmojiPickerTab::showsCombined() const
{
    return _views->currentWidget() == _combined;
}

EmojiGridView *EmojiPickerTab::visibleGrid() const
{
    if (showsCombined())
        return _combined;
    // Each widget in the category stack is an EmojiGridView added in the loop above, which makes
    // the cast hold.
    return static_cast<EmojiGridView *>(_categoryPages->currentWidget());
}

// For example "  " shows the categories and "a" shows the combined grid; each view keeps its own
// state while hidden.
void EmojiPickerTab::applyFilter(const QString &text)
{
    // Blanks alone keep the categories; the category chosen before stays selected.
    _views->setCurrentWidget(text.trimmed().isEmpty() ? _views->widget(0) : _combined);
}

} // namespace vesk
