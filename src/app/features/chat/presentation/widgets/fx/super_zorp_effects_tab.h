#pragma once

#include "features/chat/domain/zorp_effect_type.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace vesk {

class ChatCubit;
class EffectCard;

// The effects page of the picker: one card per effect the current workspace offers, rebuilt when the
// workspace changes between personal and corporate.
class SuperZorpEffectsTab : public QWidget
{
    Q_OBJECT

public:
    SuperZorpEffectsTab(ChatCubit &cubit, QWidget *parent = nullptr);

    QList<EffectCard *> cards() const { return _cards; }

Q_SIGNALS:
    void effectPicked(ZorpEffectType type);

private:
    void rebuild();

    ChatCubit &_cubit;
    QVBoxLayout *_list;
    QList<EffectCard *> _cards;
    int _shownPersonal = -1;
};

} // namespace vesk
