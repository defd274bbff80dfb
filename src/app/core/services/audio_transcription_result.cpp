/*
 * Converts a transcription result to and from its cached JSON form and builds the fixed fallback
 * results. Every fallback has confidence 0, so isUsable() is false for it and saveToCache() never
 * stores it.
 */
#include "audio_transcription_result.h"

namespace vesk {

namespace {

bool textOrAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isString();
}

} // namespace

QJsonObject AudioTranscriptionResult::toJson() const
{
    return {{QStringLiteral("transcript"), transcript},
            {QStringLiteral("summary"), summary},
            {QStringLiteral("language"), language},
            {QStringLiteral("confidence"), confidence}};
}

// A missing member takes a default: an empty transcript or summary, language "pt-BR" and
// confidence 0.99. An object with every member missing still parses, but its empty transcript
// makes it unusable.
std::optional<AudioTranscriptionResult> AudioTranscriptionResult::fromJson(const QJsonObject &json)
{
    const QJsonValue transcript = json.value(QLatin1String("transcript"));
    const QJsonValue summary = json.value(QLatin1String("summary"));
    const QJsonValue language = json.value(QLatin1String("language"));
    const QJsonValue confidence = json.value(QLatin1String("confidence"));
    if (!textOrAbsent(transcript) || !textOrAbsent(summary) || !textOrAbsent(language)
        || !(confidence.isUndefined() || confidence.isDouble()))
        return std::nullopt;
    return AudioTranscriptionResult {transcript.toString(), summary.toString(),
                                     language.toString(QStringLiteral("pt-BR")), confidence.toDouble(0.99)};
}

AudioTranscriptionResult AudioTranscriptionResult::noAudio()
{
    return {QStringLiteral("(Áudio sem arquivo de voz gravado para transcrição)"),
            QStringLiteral("Áudio não disponível."), QStringLiteral("pt-BR"), 0};
}

AudioTranscriptionResult AudioTranscriptionResult::unavailable()
{
    return {QStringLiteral("(Não foi possível transcrever este áudio no momento)"),
            QStringLiteral("Transcrição indisponível."), QStringLiteral("pt-BR"), 0};
}

AudioTranscriptionResult AudioTranscriptionResult::processingFailure(const QString &message)
{
    return {message, QStringLiteral("Falha no processamento do áudio."), QStringLiteral("pt-BR"), 0};
}

} // namespace vesk
