#include "screen_fit/screen_sources.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace vesk::screenfit {

namespace {

using Match = QRegularExpressionMatch;

// Qt's classes that are windows of their own when made.
const QStringList kQtWindows {"QDialog",      "QMessageBox", "QFileDialog",     "QInputDialog",
                              "QColorDialog", "QFontDialog", "QProgressDialog", "QErrorMessage",
                              "QWizard",      "QMenu"};

// What runs an event loop of its own with exec() and opens nothing.
const QStringList kLoops {"QEventLoop",   "QCoreApplication", "QGuiApplication",
                          "QApplication", "QThread",          "QDrag"};

// Line comments go (a URL's "//" follows a colon and stays); a comment naming a dialog opens nothing.
QString withoutComments(const QString &text)
{
    static const QRegularExpression comment(QStringLiteral(R"re((^|\s)//[^\n]*)re"));
    QString code = text;
    return code.replace(comment, QStringLiteral("\\1"));
}

// The definition a position lies in: the last line before it that starts a function ("Class::name" as
// written) or a class, at the first column, as every definition here does; empty before any.
QString enclosingDefinition(const QString &code, qsizetype position)
{
    static const QRegularExpression definition(
        QStringLiteral(
            R"re(^(?:(?:class|struct)\s+(?:\w+\s+)?(\w+)\b(?!\s*;)|(?!namespace\b|using\b)(?=[A-Za-z_])[^;(=\n]*?([\w:~]+)\s*\())re"),
        QRegularExpression::MultilineOption);
    QString name;
    for (const Match &match : definition.globalMatch(code.left(position)))
        name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    return name;
}

QString alternatives(const QStringList &names)
{
    QStringList escaped;
    for (const QString &name : names)
        escaped << QRegularExpression::escape(name);
    return escaped.join(QLatin1Char('|'));
}

// The positions in `code` where a window or a layer opens.
QList<qsizetype> openings(const QString &code, const QStringList &windowClasses)
{
    const QString windows = alternatives(windowClasses);
    // A layer of the window's overlay, a window class made (on the heap or in place), a dialog's static
    // question, a window kind named in flags, and a loop run with exec() that no loop class declares.
    const QRegularExpression opens(
        QStringLiteral(R"re((?:\.|->)show(?:Dialog|BottomSheet|AnchoredPanel)\()re"
                       R"re(|\bnew\s+(?:%1)\b|\b(?:%1)\s+\w+\s*[({;])re"
                       R"re(|\bQMessageBox::(?:warning|information|question|critical|about|aboutQt)\s*\()re"
                       R"re(|\bQ(?:File|Input|Color|Font)Dialog::get\w+\s*\()re"
                       R"re(|\bQt::(?:Popup|Window|Dialog|Sheet|Drawer|Tool|ToolTip|SplashScreen)\b)re")
            .arg(windows));
    QList<qsizetype> found;
    for (const Match &match : opens.globalMatch(code))
        found << match.capturedStart();
    static const QRegularExpression exec(
        QStringLiteral(R"re((?:(\w*)\)?\s*(?:\.|->)\s*|(?<![\w.>:]))exec\s*\()re"));
    for (const Match &match : exec.globalMatch(code)) {
        const QString receiver = match.captured(1);
        const QRegularExpression loop(QStringLiteral(R"re(\b(?:%1)\b[\s*&]*%2\b|\b%2\s*=\s*new\s+(?:%1)\b)re")
                                          .arg(alternatives(kLoops), QRegularExpression::escape(receiver)));
        if (receiver.isEmpty() || !loop.match(code).hasMatch())
            found << match.capturedStart();
    }
    return found;
}

} // namespace

QStringList windowClassesIn(const QStringList &texts)
{
    static const QRegularExpression derived(QStringLiteral(
        R"re(\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*(?:public|protected|private)\s+([\w:]+))re"));
    QList<std::pair<QString, QString>> bases;
    for (const QString &text : texts) {
        for (const Match &match : derived.globalMatch(text))
            bases.append({match.captured(1), match.captured(2).section(QStringLiteral("::"), -1)});
    }
    QStringList windows = kQtWindows;
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto &[name, base] : std::as_const(bases)) {
            if (windows.contains(base) && !windows.contains(name)) {
                windows << name;
                grew = true;
            }
        }
    }
    return windows;
}

QStringList screensInSource(const QString &file, const QString &text, const QStringList &windowClasses)
{
    const QString code = withoutComments(text);
    QSet<QString> keys;
    for (const qsizetype at : openings(code, windowClasses)) {
        const QString definition = enclosingDefinition(code, at);
        keys.insert(definition.isEmpty() ? file : file + QLatin1Char(':') + definition);
    }
    static const QRegularExpression page(QStringLiteral(R"re(\bpush\(\s*new\s+(\w+)\b)re"));
    static const QRegularExpression window(
        QStringLiteral(R"re(kind == QLatin1String\("(\w+)"\)\)\s+return start\w+Window\()re"));
    for (const QRegularExpression *named : {&page, &window}) {
        for (const Match &match : named->globalMatch(code))
            keys.insert(match.captured(1));
    }
    QStringList sorted(keys.cbegin(), keys.cend());
    sorted.sort();
    return sorted;
}

QStringList screensInSources(const QString &appDir)
{
    QList<std::pair<QString, QString>> sources;
    QDirIterator files(appDir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo info(files.next());
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            sources.append({info.completeBaseName(), QString::fromUtf8(file.readAll())});
    }
    QStringList texts;
    for (const auto &source : std::as_const(sources))
        texts << source.second;
    const QStringList windows = windowClassesIn(texts);
    QSet<QString> keys;
    for (const auto &[file, text] : std::as_const(sources)) {
        for (const QString &key : screensInSource(file, text, windows))
            keys.insert(key);
    }
    QStringList sorted(keys.cbegin(), keys.cend());
    sorted.sort();
    return sorted;
}

} // namespace vesk::screenfit
