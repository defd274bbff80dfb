/*
 * Holds the fixed list of effects a user can pick, built once and handed out by reference. Each
 * workspace's offer is derived from that list by filtering.
 */
#include "features/chat/presentation/widgets/fx/zorp_effect_catalog.h"

#include "tulvane/tulvane_effect_colors.h"

namespace vesk {

namespace fxc = tulvane::colors::fx;

const QList<ZorpEffectCatalogItem> &zorpEffectCatalog()
{
    // A function-local static is built on the first call and lives for the whole program, so the
    // returned reference stays valid. The order written here is the order the effects are offered
    // in.
    static const QList<ZorpEffectCatalogItem> catalog {
        {ZorpEffectType::shake, QStringLiteral("⚡"), QStringLiteral("Zorpido Clássico"),
         QStringLiteral("Chacoalha a tela estilo MSN"), fxc::shakeAccent},
        {ZorpEffectType::melt, QStringLiteral("🫠"), QStringLiteral("Tela Derretendo"),
         QStringLiteral("Liquefação da interface com gotas de plasma ciano"), fxc::meltAccent},
        {ZorpEffectType::bugSwarm, QStringLiteral("🐛"), QStringLiteral("Invasão de Bugs"),
         QStringLiteral("Dezenas de insetos rastejando que fogem do mouse"), fxc::bugsAccent},
        {ZorpEffectType::wolfPack, QStringLiteral("🐺"), QStringLiteral("Uivado de Guerra (War Room)"),
         QStringLiteral("Alerta tático corporativo com vinheta vermelha e convocação"), fxc::wolfAccent},
        {ZorpEffectType::bite, QStringLiteral("🦷"), QStringLiteral("Mordidinha Leve (Cutucada)"),
         QStringLiteral("Mordiscada fofa de lembrete (\"Ei, responde aí no chat!\")"), fxc::biteAccent},
    };
    return catalog;
}

QList<ZorpEffectCatalogItem> effectsForWorkspace(bool isPersonal)
{
    // Workspaces that are not personal get a copy of the full list.
    if (!isPersonal)
        return zorpEffectCatalog();
    QList<ZorpEffectCatalogItem> items;
    // A personal workspace drops only the wolf-pack entry and keeps the rest in their order, so
    // four of the five items remain.
    for (const ZorpEffectCatalogItem &item : zorpEffectCatalog()) {
        if (item.type != ZorpEffectType::wolfPack)
            items.append(item);
    }
    return items;
}

} // namespace vesk
