/*
 * Builds the scrollable form for adding a family member: name and phone fields, a two-by-two grid
 * of role cards and an add button. show() creates the sheet inside the overlay of a given widget
 * with focus on the name field. A role card click stores a role and a mode together; submit trims
 * the inputs, closes the sheet, hands everything to FamilyCubit::addDependent and, if that fails,
 * shows the cubit's error message as a snackbar over the window.
 */
#include "family_add_member_sheet.h"

#include "core/platform/platform_haptics_service.h"
#include "family_icons.h"
#include "family_style.h"
#include "features/family/presentation/family_cubit.h"
#include "role_select_card.h"
#include "sheet_scroll_area.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_family_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_overlay.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// One row of the role table: the emoji and label shown on a card, and the role and mode that a
// click on it stores as a pair, so the two cannot drift apart.
struct RoleChoice
{
    const char *emoji;
    const char *label;
    ZorpAccountRoleEnum role;
    ZorpAccountModeEnum mode;
};

} // namespace

FamilyAddMemberSheet::FamilyAddMemberSheet(FamilyCubit &family, QWidget *parent)
    : QWidget(parent)
    , _family(family)
{
    setObjectName(QStringLiteral("addMemberSheet"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(family::sheetBadge(FamilyIcons::personAdd(colors::skyBlue)));
    header->addWidget(
        family::label(QStringLiteral("Adicionar Membro da Família"), 19, QFont::Bold, colors::white), 1);
    column->addLayout(header);
    column->addSpacing(6);
    _name = field(QStringLiteral("Nome ou Apelido"), QStringLiteral("Ex.: Lucas, Vovó Helena"), content,
                  column);
    _name->setObjectName(QStringLiteral("memberNameField"));
    _phone
        = field(QStringLiteral("Telefone (Opcional)"), QStringLiteral("+55 11 99999-9999"), content, column);
    _phone->setObjectName(QStringLiteral("memberPhoneField"));
    _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addSpacing(4);
    column->addWidget(
        family::label(QStringLiteral("Perfil de Acesso:"), 14, QFont::DemiBold, colors::nearWhite));

    // The order sets the grid: index / 2 and index % 2 put Criança at (0,0), Adolescente at (0,1),
    // Sênior at (1,0) and Gestor at (1,1). The first row must match the defaults of _role and
    // _mode (dependentChild, child), because it is checked below without any click running.
    static const RoleChoice choices[] = {
        {"\U0001F467", "Criança", ZorpAccountRoleEnum::dependentChild, ZorpAccountModeEnum::child},
        {"\U0001F392", "Adolescente", ZorpAccountRoleEnum::dependentTeen, ZorpAccountModeEnum::teen},
        {"\U0001F475", "Sênior", ZorpAccountRoleEnum::dependentSenior, ZorpAccountModeEnum::senior},
        {"\U0001F9D1\u200D\U0001F4BC", "Gestor", ZorpAccountRoleEnum::manager, ZorpAccountModeEnum::standard},
    };
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int index = 0;
    for (const RoleChoice &choice : choices) {
        auto *card
            = new RoleSelectCard(QString::fromUtf8(choice.emoji), QString::fromUtf8(choice.label), content);
        card->setObjectName(QStringLiteral("roleCard"));
        const ZorpAccountRoleEnum role = choice.role;
        const ZorpAccountModeEnum mode = choice.mode;
        // role and mode are copied into the lambda by value, since the loop variable does not
        // outlive the loop. Each click gives a haptic tick and overwrites the stored pair.
        connect(card, &QAbstractButton::clicked, this, [this, role, mode] {
            PlatformHapticsService::instance().selectionClick();
            _role = role;
            _mode = mode;
        });
        grid->addWidget(card, index / 2, index % 2);
        _cards.append(card);
        ++index;
    }
    // setChecked does not emit clicked, so until the user taps a card the selection is whatever
    // the member defaults are.
    _cards.first()->setChecked(true);
    column->addLayout(grid);
    column->addSpacing(8);
    _add = family::filledButton(QStringLiteral("Adicionar à Família"), FamilyIcons::check(colors::white),
                                colors::familyBlue, colors::white, 14, 50);
    _add->setObjectName(QStringLiteral("addMemberButton"));
    column->addWidget(_add);
    // The whole form goes into a SheetScrollArea; the outer layout has no margins, so all the
    // padding comes from the 24-pixel margins of the column.
    outer->addWidget(new SheetScrollArea(content));
    connect(_add, &QPushButton::clicked, this, &FamilyAddMemberSheet::submit);
}

// Adds a caption to the column and then a styled line edit parented to host; the caption doubles
// as the edit's accessible name so screen readers announce the field.
QLineEdit *FamilyAddMemberSheet::field(const QString &label, const QString &hint, QWidget *host,
                                       QVBoxLayout *column)
{
    column->addWidget(family::label(label, 13, QFont::DemiBold, colors::mutedText));
    auto *edit = new QLineEdit(host);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(label);
    edit->setFont(tulvane::TulvaneFonts::font(15));
    edit->setMinimumHeight(46);
    edit->setStyleSheet(
        QStringLiteral("QLineEdit { background-color: %1; color: %2; border: 1px solid transparent;"
                       " border-radius: 12px; padding: 4px 12px; }"
                       "QLineEdit:focus { border: 1.5px solid %3; }")
            .arg(family::css(colors::page), family::css(colors::white), family::css(colors::skyBlue)));
    column->addWidget(edit);
    return edit;
}

// The sheet is created without a parent and handed to the overlay of over. A height fraction of
// 1.0 lets it grow to the full height. initialFocus is set only once the sheet exists, since it
// points at the sheet's own name field.
tulvane::TulvaneModalLayer *FamilyAddMemberSheet::show(QWidget *over, FamilyCubit &family)
{
    tulvane::TulvaneLayerOptions options;
    options.surface = colors::addMemberSheetBackground;
    options.cornerRadius = 24;
    options.sheetMaxHeightFraction = 1.0;
    auto *sheet = new FamilyAddMemberSheet(family);
    options.initialFocus = sheet->nameField();
    return tulvane::TulvaneOverlay::of(over).showBottomSheet(sheet, options);
}

// The name is the only required input. A blank or whitespace-only name makes the button do nothing
// and leaves the sheet open.
void FamilyAddMemberSheet::submit()
{
    const QString name = _name->text().trimmed();
    if (name.isEmpty())
        return;
    const QString phone = _phone->text().trimmed();
    std::optional<QString> storedPhone;
    // A blank phone is passed on as no value rather than as an empty string.
    if (!phone.isEmpty())
        storedPhone = phone;
    // The window is read before the layer is dismissed, so a failure snackbar is anchored to the
    // window rather than to the closing sheet.
    QWidget *window = this->window();
    // The layer is closed with result 1, the code showFamilyConfirm uses for its confirm button.
    // It closes before the add runs, so on failure the typed text is gone and only the snackbar
    // remains.
    if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
        layer->dismiss(1);
    // If the cubit sets no errorMessage, the failure snackbar shows an empty text.
    if (!_family.addDependent(_mode, name, storedPhone, _role))
        tulvane::TulvaneOverlay::of(window).showSnackbar(tulvane::TulvaneNotice(
            _family.state().errorMessage.value_or(QString()), tulvane::TulvaneNotice::Kind::Failure));
}

} // namespace vesk
