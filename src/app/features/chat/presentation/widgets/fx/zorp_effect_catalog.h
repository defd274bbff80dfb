#pragma once

#include "features/chat/domain/zorp_effect_type.h"

#include <QColor>
#include <QList>
#include <QString>

namespace vesk {

// One effect a user can pick, shown with its icon, name, description and accent colour.
struct ZorpEffectCatalogItem
{
    ZorpEffectType type;
    QString emoji;
    QString name;
    QString description;
    QColor color;
};

// The selectable effects in their fixed order. Fire is not among them: it is only ever received.
const QList<ZorpEffectCatalogItem> &zorpEffectCatalog();

// The catalogue offered in a workspace: a personal one has no war room (wolf pack).
QList<ZorpEffectCatalogItem> effectsForWorkspace(bool isPersonal);

} // namespace vesk
