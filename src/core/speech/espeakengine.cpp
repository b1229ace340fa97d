// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/speech/espeakengine.h"

#include "core/character/logging.h"

#include <QFile>
#include <QMutex>
#include <QSet>

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>

namespace EspeakEngine {

namespace {

// Runs espeak-ng synchronously and gathers its audio, word and phoneme events on one time line per
// spoken line. synthesize() holds the engine's mutex throughout, starts the library and picks a
// voice if needed, then feeds the text chunk by chunk. During each espeak_Synth() call, onSynth()
// reaches the current Collector through the shared Engine. Gathering ends early when the audio
// limit is met or the caller's abort flag rises. The outcome of the first start is remembered, so
// a failed one is not tried again.
constexpr int kRate = 150;

// One line being synthesized: what the callback collects, chunk after chunk.
struct Collector
{
    const std::atomic<bool> *abort = nullptr;
    qint64 maxSamples = 0;
    UtteranceAssembly::Events events;
    int chunkCodePoint = 0; // where the chunk being synthesized starts
    // Samples gathered before this chunk began; the library's times restart at zero with each
    // chunk.
    qint64 chunkSample = 0;
    bool aborted = false;

    qint64 samples() const { return events.samples(); }
    qint64 msAt(qint64 sample) const { return events.msAt(sample); }

    // Returns 0 to let espeak-ng go on and 1 to make it stop. Events are handled before the audio
    // of the same call is added, so samples() here counts earlier calls only.
    int collect(const short *wav, int count, const espeak_EVENT *event)
    {
        const qint64 chunkMs = msAt(chunkSample);
        for (; event && event->type != espeakEVENT_LIST_TERMINATED; ++event) {
            // In a chunk that starts at 2000 ms, an event at 350 ms belongs at 2350 ms of the
            // line.
            const qint64 ms = chunkMs + event->audio_position;
            if (event->type == espeakEVENT_WORD) {
                // Clause ends come as words at no position.
                if (event->text_position <= 0)
                    continue;
                // text_position counts characters from 1: position 5 in a chunk starting at code
                // point 2000 is code point 2004.
                const int codePoint = chunkCodePoint + event->text_position - 1;
                // The limit is tested at word starts, so that sound ends between words and may run
                // somewhat past maxSamples first. The word that meets it is not recorded; its
                // position becomes cutCodePoint, which also ends the loop in synthesize().
                if (samples() >= maxSamples) {
                    events.cutCodePoint = codePoint;
                    // Drops audio from this word on, at two bytes a sample: 1500 ms at 22050 Hz is
                    // 33075 samples, or 66150 bytes.
                    events.pcm.truncate(int(std::min(samples(), ms * events.sampleRate / 1000)) * 2);
                    return 1;
                }
                events.words.append({codePoint, ms});
            } else if (event->type == espeakEVENT_PHONEME) {
                // The library's name may fill its array with no terminator, so the copy has one
                // more byte, left zero.
                char name[sizeof event->id.string + 1] = {};
                std::copy(std::begin(event->id.string), std::end(event->id.string), name);
                events.phonemes.append({ms, UtteranceAssembly::mouthFor(name), name[0] == '_'});
            }
        }
        // The closing callback of a synthesis has no audio, only a null wav.
        if (wav && count > 0)
            events.pcm.append(reinterpret_cast<const char *>(wav), qsizetype(count) * 2);
        // Relaxed order is enough, as no other data is read on the strength of the flag.
        if (abort->load(std::memory_order_relaxed)) {
            aborted = true;
            return 1;
        }
        return 0;
    }
};

// espeak-ng keeps its state in globals: one engine per process, used under its lock.
struct Engine
{
    QMutex mutex;
    // With tried set and ready false, the start has failed for the rest of the process.
    bool tried = false;
    bool ready = false;
    int sampleRate = 0;
    QString voice;
    // Names the library refused, so that each is asked for and warned about once.
    QSet<QString> missingVoices;
    // Points at a local of synthesize(), and is set only while that runs with the mutex held.
    Collector *active = nullptr;
};

Engine &engine()
{
    static Engine e;
    return e;
}

int onSynth(short *wav, int count, espeak_EVENT *events)
{
    // Takes no lock: in synchronous mode this runs inside espeak_Synth(), on the thread that
    // already holds the mutex, and locking it again would deadlock.
    Collector *s = engine().active;
    return s ? s->collect(wav, count, events) : 1;
}

void warnSilent(const QString &why)
{
    qCWarning(lcCharacter).noquote()
        << QStringLiteral("no voice: %1; lines are shown at reading pace without sound").arg(why);
}

// Call with the engine locked. False when there is no synthesizer to be had.
bool startLocked(const QString &dataPath)
{
    Engine &e = engine();
    if (e.tried)
        return e.ready;
    e.tried = true;
    const QByteArray path = QFile::encodeName(dataPath);
    // Points into path, which must outlive it; null lets the library look in its default place.
    const char *where = path.isEmpty() ? nullptr : path.constData();
    // Asked first so that a failure is reported here rather than printed by the library.
    espeak_ng_InitializePath(where);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    if (status != ENS_OK) {
        char message[512] = {};
        espeak_ng_GetStatusCodeMessage(status, message, sizeof message);
        warnSilent(
            QStringLiteral("espeak-ng could not start (%1)").arg(QString::fromLocal8Bit(message).trimmed()));
        return false;
    }
    // Synchronous output makes the callback run within espeak_Synth(). Without the phoneme flag
    // collect() would get no phoneme events, and without DONT_EXIT missing data could end the
    // process.
    e.sampleRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, where,
                                     espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
    if (e.sampleRate <= 0) {
        warnSilent(QStringLiteral("espeak-ng could not start"));
        return false;
    }
    espeak_SetSynthCallback(onSynth);
    // A little slower than espeak-ng's brisk default: about 175 words a minute in plain prose.
    espeak_SetParameter(espeakRATE, kRate, 0);
    e.ready = true;
    return true;
}

// Call with the engine locked.
bool selectVoice(const QString &voice)
{
    Engine &e = engine();
    if (e.voice == voice)
        return true;
    if (!e.missingVoices.contains(voice)) {
        if (espeak_ng_SetVoiceByName(voice.toUtf8().constData()) == ENS_OK) {
            e.voice = voice;
            return true;
        }
        e.missingVoices.insert(voice);
        if (voice == kDefaultVoice) {
            warnSilent(QStringLiteral("espeak-ng has no voice \"%1\"").arg(voice));
            return false;
        }
        qCWarning(lcCharacter).noquote()
            << QStringLiteral("espeak-ng has no voice \"%1\"; speaking with \"%2\"")
                   .arg(voice, kDefaultVoice);
    }
    // Recurses once at most, as the default voice itself yields false here. If "sv" is missing,
    // its first line warns and uses "en-us"; later ones go straight to "en-us".
    return voice != kDefaultVoice && selectVoice(kDefaultVoice);
}

} // namespace

QString voiceFor(qint32 languageId)
{
    // The primary language is the low ten bits; the rest picks the country.
    switch (languageId) {
    // Whole ids come first where the low bits are not enough: 2057 is 0x809, whose low ten bits
    // are 9, which would give the default voice below.
    case 1033:
        return kDefaultVoice;
    case 2057:
        return QStringLiteral("en");
    case 1046:
        return QStringLiteral("pt-br");
    case 2070:
        return QStringLiteral("pt");
    }
    // 3079 is 0xC07, which leaves 7 and so "de", as does 1031 (0x407).
    switch (languageId & 0x3ff) {
    case 0x09:
        return kDefaultVoice;
    case 0x1d:
        return QStringLiteral("sv");
    case 0x14:
        return QStringLiteral("nb");
    case 0x06:
        return QStringLiteral("da");
    case 0x0b:
        return QStringLiteral("fi");
    case 0x07:
        return QStringLiteral("de");
    case 0x0c:
        return QStringLiteral("fr");
    case 0x0a:
        return QStringLiteral("es");
    case 0x10:
        return QStringLiteral("it");
    case 0x13:
        return QStringLiteral("nl");
    case 0x15:
        return QStringLiteral("pl");
    case 0x19:
        return QStringLiteral("ru");
    default:
        return kDefaultVoice;
    }
}

bool start(const QString &dataPath)
{
    QMutexLocker lock(&engine().mutex);
    return startLocked(dataPath);
}

std::optional<Synthesis> synthesize(const SpeechText &text, const QString &voice, const QString &dataPath,
                                    qint64 maxVoicedMs, int chunkLength, const std::atomic<bool> &abort)
{
    Engine &e = engine();
    QMutexLocker engineLock(&e.mutex);
    if (!startLocked(dataPath) || !selectVoice(voice))
        return std::nullopt;

    Collector s;
    s.abort = &abort;
    s.events.sampleRate = e.sampleRate;
    // 600000 ms at 22050 Hz allows 13230000 samples.
    s.maxSamples = maxVoicedMs * e.sampleRate / 1000;
    e.active = &s;
    const QVector<SpeechText::Span> chunks = text.chunks(chunkLength);
    for (int i = 0; i < chunks.size() && !s.aborted && s.events.cutCodePoint < 0; ++i) {
        // The limit may be passed after a chunk's last word, with no further word event to notice
        // it; the cut then falls at the next chunk.
        if (s.samples() >= s.maxSamples) {
            s.events.cutCodePoint = chunks.at(i).start;
            break;
        }
        const QByteArray utf8 = text.utf8(chunks.at(i));
        s.chunkCodePoint = chunks.at(i).start;
        s.chunkSample = s.samples();
        // Only a piece that ends inside the line needs the pause a full stop would have had.
        const unsigned flags = espeakCHARS_UTF8 | (i + 1 < chunks.size() ? espeakENDPAUSE : 0);
        // The size includes the terminating zero that QByteArray keeps after its data.
        espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, flags, nullptr, nullptr);
    }
    // Cleared before s goes out of scope, so that the callback cannot reach a dead Collector.
    e.active = nullptr;
    return Synthesis{std::move(s.events), s.aborted};
}

} // namespace EspeakEngine
