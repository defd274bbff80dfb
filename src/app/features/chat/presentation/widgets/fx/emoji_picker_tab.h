#pragma once

#include <QWidget>

class QLineEdit;
class QStackedWidget;
class QTabBar;

namespace vesk {

class EmojiGridView;

// The emoji page of the picker: a filter field, then either the six category pages under their tab
// bar (empty filter) or one grid of every emoji (any other filter text; emojis carry no names to
// match, so the text does not narrow it).
class EmojiPickerTab : public QWidget
{
    Q_OBJECT

public:
    explicit EmojiPickerTab(QWidget *parent = nullptr);

    QLineEdit *filterField() const { return _filter; }
    QTabBar *categoryBar() const { return _categories; }
    int selectedCategory() const;
    // The grid shown now: the selected category's, or the combined one.
    EmojiGridView *visibleGrid() const;
    bool showsCombined() const;

Q_SIGNALS:
    void emojiChosen(const QString &emoji);

private:
    void applyFilter(const QString &text);

    QLineEdit *_filter;
    QTabBar *_categories;
    QStackedWidget *_categoryPages;
    EmojiGridView *_combined;
    QStackedWidget *_views;
};

} // namespace vesk
