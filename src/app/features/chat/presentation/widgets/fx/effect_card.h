#pragma once

#include "features/chat/presentation/widgets/fx/zorp_effect_catalog.h"

#include <QFrame>

class QLabel;

namespace vesk {

// One row of the effects page: icon, name and description, and a bolt in the effect's colour. Takes
// the keyboard focus; a click, Enter or Space picks the effect.
class EffectCard : public QFrame
{
    Q_OBJECT

public:
    EffectCard(const ZorpEffectCatalogItem &item, QWidget *parent = nullptr);

    ZorpEffectType type() const { return _type; }

Q_SIGNALS:
    void picked(ZorpEffectType type);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void elide();

    ZorpEffectType _type;
    QString _name;
    QString _description;
    QLabel *_nameLabel;
    QLabel *_descriptionLabel;
    bool _hovered = false;
};

} // namespace vesk
