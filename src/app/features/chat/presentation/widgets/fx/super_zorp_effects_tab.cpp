/*
 * Lists effect cards in a scroll area: the constructor builds a transparent scrolling column, then
 * rebuild runs on every cubit change but recreates the cards only when the workspace switches
 * between personal and not. Each card's picked signal is forwarded as effectPicked.
 */
#include "features/chat/presentation/widgets/fx/super_zorp_effects_tab.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/fx/effect_card.h"
#include "features/chat/presentation/widgets/fx/zorp_effect_catalog.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace vesk {

SuperZorpEffectsTab::SuperZorpEffectsTab(ChatCubit &cubit, QWidget *parent)
    : QWidget(parent)
    , _cubit(cubit)
{
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *body = new QWidget(scroll);
    _list = new QVBoxLayout(body);
    _list->setContentsMargins(14, 8, 14, 14);
    _list->setSpacing(8);
    _list->addStretch(1);
    scroll->setWidget(body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    connect(&_cubit, &ChatCubit::changed, this, &SuperZorpEffectsTab::rebuild);
    rebuild();
}

void SuperZorpEffectsTab::rebuild()
{
    const bool personal = _cubit.state().isCurrentWorkspacePersonal();
    // _shownPersonal starts at -1, so the first call always builds; later calls for the same kind
    // of workspace return at once.
    if (int(personal) == _shownPersonal)
        return;
    _shownPersonal = int(personal);
    for (EffectCard *card : std::as_const(_cards))
        delete card;
    _cards.clear();
    int position = 0;
    for (const ZorpEffectCatalogItem &item : effectsForWorkspace(personal)) {
        auto *card = new EffectCard(item, _list->parentWidget());
        connect(card, &EffectCard::picked, this, &SuperZorpEffectsTab::effectPicked);
        // Cards are inserted before the stretch added in the constructor, which stays last and
        // keeps them packed at the top.
        _list->insertWidget(position++, card);
        _cards.append(card);
    }
}

} // namespace vesk
