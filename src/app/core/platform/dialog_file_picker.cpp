#include "dialog_file_picker.h"

#include <QFileDialog>
#include <QPointer>
#include <qcoro/qcorosignal.h>

namespace vesk {

namespace {

QString nameFilter(FilePicker::Filter filter)
{
    if (filter == FilePicker::Filter::AnyFile)
        return QStringLiteral("Todos os arquivos (*)");
    QStringList patterns;
    for (const QString &suffix : FilePicker::imageSuffixes())
        patterns << QStringLiteral("*.") + suffix;
    return QStringLiteral("Imagens (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace

QCoro::Task<std::optional<PickedFile>> DialogFilePicker::pickFile(QWidget *parent, Filter filter)
{
    // Not deleted on close: QCoro hands the signal over queued, and a dialog already deleted would drop
    // the answer and leave this task waiting for ever.
    QPointer<QFileDialog> dialog = new QFileDialog(parent);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilter(filter));
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    QStringList chosen;
    if (result == QDialog::Accepted)
        chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (chosen.isEmpty())
        co_return std::nullopt;
    co_return describe(chosen.first());
}

} // namespace vesk
