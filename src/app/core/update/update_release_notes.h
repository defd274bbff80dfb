#pragma once

#include <QWidget>

class QLabel;

namespace vesk {

// "O que há de novo:" and the release notes, as plain text in a framed box.
class UpdateReleaseNotes : public QWidget
{
    Q_OBJECT

public:
    explicit UpdateReleaseNotes(const QString &notes, QWidget *parent = nullptr);

    QLabel *notesLabel() const { return _notes; }

private:
    QLabel *_notes;
};

} // namespace vesk
