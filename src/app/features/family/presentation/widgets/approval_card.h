#pragma once

#include "features/family/domain/zorp_contact_permission_entity.h"

#include <QFrame>

namespace vesk {

// One pending friend request in the family hub: the stage badge, who asked for whom, and the actions
// of its stage (authorise or refuse; the note that the other family's step cannot complete and
// "Cancelar Solicitação"; or two icon buttons).
class ApprovalCard : public QFrame
{
    Q_OBJECT

public:
    explicit ApprovalCard(const ZorpContactPermissionEntity &request, QWidget *parent = nullptr);

    const ZorpContactPermissionEntity &request() const { return _request; }

Q_SIGNALS:
    void approveRequested();
    void rejectRequested();

private:
    static QString stageText(ZorpDoubleHandshakeStageEnum stage);

    ZorpContactPermissionEntity _request;
};

} // namespace vesk
