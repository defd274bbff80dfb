// A quoted reply's layout at every width: the quote's text, hearts, trade marks and other characters the
// text font draws but the emoji font draws wider, always ends with at most two lines in the card.

#include "features/chat/domain/message_entity.h"
#include "features/chat/presentation/widgets/timeline/bubble_layout.h"
#include "tulvane/tulvane_theme.h"

#include <QTest>
#include <QTextLayout>

using namespace vesk;

class TestQuoteLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { tulvane::TulvaneTheme::install(); }

    void endsAtEveryWidth_data()
    {
        QTest::addColumn<QString>("quoted");
        // Quotes as the client cuts them: the first 120 characters of the message and "...".
        QTest::newRow("hearts") << QStringLiteral(
            "Valeu demais pela força no projeto ❤️❤️❤️ Sem você "
            "a entrega de sexta não saía, a equipe "
            "toda agradece ♥️♥️ e a gente se vê...");
        QTest::newRow("trade marks") << QStringLiteral(
            "O Vesk™️ / Tulvane®️ / ©️ 2026: Marca™️ e "
            "Produto®️ são marcas registradas ™️ / "
            "®️ de quem as "
            "registrou ©️ ™️ / ®️ ©️...");
        QTest::newRow("arrows and signs") << QStringLiteral(
            "↔️ ida e volta ▶️ tocar ☀️ sol ⚠️ atenção ↔️▶️☀️⚠️ de novo "
            "↔️ ▶️ ☀️ ⚠️ e mais uma vez ↔️▶️☀️⚠️ "
            "porque sim ↔️▶️☀️⚠️...");
        QTest::newRow("keycaps") << QStringLiteral(
            "Passos: 1️⃣ abrir 2️⃣ conferir 3️⃣ enviar #️⃣ marcar "
            "*️⃣ repetir 1️⃣2️⃣3️⃣ e por fim "
            "0️⃣ zerar tudo "
            "1️⃣ 2️⃣ 3️⃣...");
        QTest::newRow("shrug") << QStringLiteral(
            "Não sei 🤷‍♂️🤷‍♂️🤷‍♂️ quem pediu isso 🤷‍♂️ nem quando "
            "🤷‍♂️🤷‍♂️ mas tá feito...");
        QTest::newRow("hearts without spaces")
            << QStringLiteral("❤️").repeated(40) + QStringLiteral("...");
        QTest::newRow("with and without selector") << QStringLiteral(
            "Obrigado ❤ ♥ © ® ™ ↔ ▶ ☀ ⚠ e ❤️ ♥️ ©️ ®️ ™️ ↔️ ▶️ "
            "☀️ "
            "⚠️ "
            "lado a lado ❤♥©®™ ❤️♥️©️®️™️...");
        QTest::newRow("three written lines") << QStringLiteral(
            "Valeu demais pela força no projeto ❤️❤️❤️\nAmanhã tem ™️ / ®️ na "
            "pauta ⚠️\nE ©️ 2026 fica no "
            "rodapé ↔️ ▶️ ☀️");
    }
    // Each width lays the reply out with one or two quote lines, none wider than the card's text.
    void endsAtEveryWidth()
    {
        QFETCH(QString, quoted);
        MessageEntity m;
        m.id = QStringLiteral("m1");
        m.senderName = QStringLiteral("Bia");
        m.timestamp = QDateTime(QDate(2026, 3, 5), QTime(10, 30));
        m.content = QStringLiteral("Combinado.");
        m.replyToId = QStringLiteral("m0");
        m.replyToSender = QStringLiteral("Ana");
        m.replyToContent = quoted;
        BubbleRowInput input;
        input.message = &m;
        input.now = m.timestamp;
        for (int width = 200; width <= 900; ++width) {
            const RowLayout layout = BubbleLayout::layoutRow(input, width);
            const QTextLayout &lines = *layout.quoteLines.layout;
            const QString seen = QStringLiteral("%1 px: %2 lines").arg(width).arg(lines.lineCount());
            QVERIFY2(lines.lineCount() >= 1 && lines.lineCount() <= 2, qPrintable(seen));
            for (int i = 0; i < lines.lineCount(); ++i)
                QVERIFY2(lines.lineAt(i).naturalTextWidth() <= lines.lineAt(i).width() + 0.5,
                         qPrintable(seen));
            QVERIFY2(layout.quote.contains(layout.quoteLines.rect), qPrintable(seen));
        }
    }
};

QTEST_MAIN(TestQuoteLayout)
#include "tst_quote_layout.moc"
