/*
 * Builds one list of RealText rows, created on the first call and shared afterwards. Each row's
 * writtenLines comes from linesOf rather than being written by hand, so it always matches its
 * text. pastedCode generates the long code message instead of spelling it out.
 */
#include "real_texts.h"

namespace vesk::testing {

namespace {

// About 4 000 characters of code pasted from an editor, one statement a line.
QString pastedCode()
{
    // Lines are appended until the text reaches 4000 characters, so it ends a little past 4000
    // before the closing sentence. That sentence adds one more line after the last break.
    QString code = QStringLiteral("Segue o trecho que quebra no build:\n");
    int line = 0;
    while (code.size() < 4000) {
        code += QStringLiteral(
                    "    if (orcamento[%1] != previsto[%1]) { ajustes.push_back({%1, \"revisar\"}); }\n")
                    .arg(line++);
    }
    code += QStringLiteral("Alguém consegue olhar?");
    return code;
}

// "\r\n" is replaced before lone "\r"; the other order would count each "\r\n" as two breaks. For
// example, "a\r\nb\rc" becomes "a\nb\nc", which has 2 breaks and so 3 lines. An empty text counts
// as 1 line.
int linesOf(const QString &text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return int(unified.count(QLatin1Char('\n'))) + 1;
}

// By default a row does not wrap and lists no emoji.
RealText row(const char *name, const QString &text, bool wraps = false, const QStringList &emoji = {})
{
    return {name, text, linesOf(text), wraps, emoji};
}

} // namespace

const QList<RealText> &realTexts()
{
    // A function-local static, built once by the first call.
    static const QList<RealText> texts {
        row("three lines typed with Shift+Enter",
            QStringLiteral("Pauta de hoje:\n1. orcamento\n2. contratacoes")),
        row("thirteen breaks",
            QStringLiteral("Checklist da entrega:\n- contrato assinado\n- nota fiscal\n- boleto\n- ata\n"
                           "- planilha\n- fotos\n- relatório\n- orçamento\n- cronograma\n- termo\n"
                           "- recibo\n- e-mail ao cliente\nObrigado!")),
        row("pasted CRLF", QStringLiteral("Oi pessoal,\r\nsegue o resumo\r\nda reunião de ontem")),
        row("lone CR", QStringLiteral("linha um\rlinha dois")),
        row("a blank line", QStringLiteral("Primeiro parágrafo.\n\nSegundo parágrafo.")),
        row("joined emoji",
            QStringLiteral(
                "Sei lá 🤷‍♂️ eu 🙋‍♀️\norgulho 🏳️‍🌈 amor ❤️‍🔥 dev "
                "👩‍💻"),
            false,
            {QStringLiteral("🤷‍♂️"), QStringLiteral("🙋‍♀️"),
             QStringLiteral("🏳️‍🌈"), QStringLiteral("❤️‍🔥"),
             QStringLiteral("👩‍💻")}),
        row("keycaps, skin tones and flags",
            QStringLiteral("Votos: 1️⃣ sim 2️⃣ não #️⃣\n👍🏽 👋🏿 🇧🇷 🇵🇹 "
                           "👨‍👩‍👧‍👦"),
            false,
            {QStringLiteral("1️⃣"), QStringLiteral("2️⃣"), QStringLiteral("#️⃣"),
             QStringLiteral("👍🏽"), QStringLiteral("👋🏿"), QStringLiteral("🇧🇷"),
             QStringLiteral("🇵🇹"), QStringLiteral("👨‍👩‍👧‍👦")}),
        row("only one emoji sequence", QStringLiteral("🤷‍♂️"), false,
            {QStringLiteral("🤷‍♂️")}),
        row("right-to-left beside Portuguese",
            QStringLiteral("مرحبا Ana, tudo bem?\nשלום Bruno — reunião às 15h\nفريق السبت ok")),
        row("4 000 characters of code", pastedCode(), true),
        row("a long word",
            QStringLiteral("Anticonstitucionalissimamente").repeated(3) + QStringLiteral("\nfim"), true),
        row("a long address",
            QStringLiteral(
                "Link da planilha:\nhttps://intranet.exemplo.com.br/projetos/2026/orcamento/planilhas/"
                "versao-final-revisada-pela-diretoria.xlsx?aba=resumo&linha=42"),
            true),
    };
    return texts;
}

} // namespace vesk::testing
