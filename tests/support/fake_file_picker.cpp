/*
 * Stands in for a file dialog by answering each request from a queue the test fills, and records
 * every filter asked for.
 */
#include "support/fake_file_picker.h"

#include <QTimer>
#include <qcoro/qcorotimer.h>

namespace vesk::testsupport {

void FakeFilePicker::answerNext(const std::optional<QString> &path)
{
    _answers.append(path);
}

QCoro::Task<std::optional<PickedFile>> FakeFilePicker::pickFile(QWidget *, Filter filter)
{
    _requests.append(filter);
    std::optional<QString> answer;
    if (!_answers.isEmpty())
        answer = _answers.takeFirst();
    // The zero-delay timer delivers the answer after a turn of the event loop, never within the
    // call itself.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
    // An empty queue, or a queued nullopt, counts as a cancelled dialog.
    if (!answer)
        co_return std::nullopt;
    co_return describe(*answer);
}

} // namespace vesk::testsupport
