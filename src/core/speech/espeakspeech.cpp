#include "core/speech/espeakspeech.h"

#include "core/character/logging.h"
#include "core/speech/speechtext.h"
#include "core/speech/wordpacer.h"

#include <QFile>
#include <QSet>
#include <QThread>

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>

namespace {

const QString kDefaultVoice = QStringLiteral("en-us");
// Between the voiced part of an over-long line and the part that is only shown.
constexpr qint64 kCutPauseMs = 400;
constexpr int kRate = 150;

MouthShape mouthFor(const char *phoneme)
{
    // espeak-ng's own phoneme names; the first letter tells enough about the lips.
    switch (phoneme[0]) {
    case '\0':
    case '_':
    case 'p':
    case 'b':
    case 'm':
        return MouthShape::Closed;
    case 'f':
    case 'v':
    case 's':
    case 'z':
    case 'S':
    case 'Z':
    case 'T':
    case 'D':
    case 't':
    case 'd':
    case 'n':
    case 'l':
        return MouthShape::Teeth;
    case 'w':
    case 'r':
    case 'o':
    case 'O':
    case 'u':
    case 'U':
    case '0':
    case '3':
        return MouthShape::Round;
    case 'i':
    case 'I':
    case 'e':
    case 'E':
    case 'j':
    case 'k':
    case 'g':
    case 'N':
    case 'h':
    case 'x':
        return MouthShape::Wide;
    default:
        return MouthShape::Open;
    }
}

// One line being synthesized: what the callback collects, chunk after chunk.
struct Synthesis
{
    struct Word
    {
        int codePoint = 0; // in the whole line
        qint64 ms = 0;
    };
    struct Phoneme
    {
        qint64 ms = 0;
        MouthShape shape = MouthShape::Closed;
        bool pause = false;
    };

    const std::atomic<bool> *abort = nullptr;
    int sampleRate = 0;
    qint64 maxSamples = 0;
    QByteArray pcm;
    QVector<Word> words;
    QVector<Phoneme> phonemes;
    int chunkCodePoint = 0; // where the chunk being synthesized starts
    qint64 chunkSample = 0;
    int cutCodePoint = -1; // where the voice stopped because the line ran too long
    bool aborted = false;

    qint64 samples() const { return pcm.size() / 2; }
    qint64 msAt(qint64 sample) const { return sample * 1000 / sampleRate; }

    int collect(const short *wav, int count, const espeak_EVENT *event)
    {
        const qint64 chunkMs = msAt(chunkSample);
        for (; event && event->type != espeakEVENT_LIST_TERMINATED; ++event) {
            const qint64 ms = chunkMs + event->audio_position;
            if (event->type == espeakEVENT_WORD) {
                // Clause ends come as words at no position.
                if (event->text_position <= 0)
                    continue;
                const int codePoint = chunkCodePoint + event->text_position - 1;
                if (samples() >= maxSamples) {
                    cutCodePoint = codePoint;
                    pcm.truncate(int(std::min(samples(), ms * sampleRate / 1000)) * 2);
                    return 1;
                }
                words.append({codePoint, ms});
            } else if (event->type == espeakEVENT_PHONEME) {
                char name[sizeof event->id.string + 1] = {};
                std::copy(std::begin(event->id.string), std::end(event->id.string), name);
                phonemes.append({ms, mouthFor(name), name[0] == '_'});
            }
        }
        if (wav && count > 0)
            pcm.append(reinterpret_cast<const char *>(wav), qsizetype(count) * 2);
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
    bool tried = false;
    bool ready = false;
    int sampleRate = 0;
    QString voice;
    QSet<QString> missingVoices;
    Synthesis *active = nullptr;
};

Engine &engine()
{
    static Engine e;
    return e;
}

int onSynth(short *wav, int count, espeak_EVENT *events)
{
    Synthesis *s = engine().active;
    return s ? s->collect(wav, count, events) : 1;
}

void warnSilent(const QString &why)
{
    qCWarning(lcCharacter).noquote()
        << QStringLiteral("no voice: %1; lines are shown at reading pace without sound").arg(why);
}

// Call with the engine locked. False when there is no synthesizer to be had.
bool startEngine(const QString &dataPath)
{
    Engine &e = engine();
    if (e.tried)
        return e.ready;
    e.tried = true;
    const QByteArray path = QFile::encodeName(dataPath);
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
    return voice != kDefaultVoice && selectVoice(kDefaultVoice);
}

// Appends the paced timing of the words from firstWord on after the voiced part of u.
void paceRest(Utterance &u, const SpeechText &text, int firstWord)
{
    const int from = text.utf16At(text.words().at(firstWord).start);
    const Utterance rest = WordPacer::pace(u.text.mid(from));
    const qint64 shift = u.durationMs + kCutPauseMs;
    u.visemes.append({u.durationMs, MouthShape::Closed});
    for (UtteranceWord w : rest.words) {
        w.start += from;
        w.startMs += shift;
        w.endMs += shift;
        u.words.append(w);
    }
    for (UtteranceViseme v : rest.visemes) {
        v.atMs += shift;
        u.visemes.append(v);
    }
    u.durationMs = shift + rest.durationMs;
}

Utterance assemble(const SpeechText &text, const Synthesis &s)
{
    Utterance u;
    u.text = text.original();
    u.pcm = s.pcm;
    u.sampleRate = s.sampleRate;
    u.durationMs = s.msAt(s.samples());

    // The synthesizer may name one word several times (a number, a spelled-out symbol), say two
    // as one ("do not"), pass over one it cannot say, or point at a blank: snap each event to the
    // word a reader sees, in order, and share its time with the words it passed over.
    struct Mark
    {
        int word = 0;
        qint64 ms = 0;
    };
    QVector<Mark> marks;
    for (const Synthesis::Word &event : s.words) {
        const int word = text.wordFor(event.codePoint);
        if (word < 0 || (!marks.isEmpty() && word <= marks.constLast().word) || event.ms >= u.durationMs)
            continue;
        marks.append({word, event.ms});
    }
    const int wordCount = int(text.words().size());
    int voicedWords = wordCount;
    if (s.cutCodePoint >= 0) {
        const int cut = text.wordFor(s.cutCodePoint);
        voicedWords = std::max(cut < 0 ? wordCount : cut, marks.isEmpty() ? 0 : marks.constLast().word + 1);
    }

    auto pause = s.phonemes.cbegin();
    for (int i = 0; i < marks.size(); ++i) {
        // A word lasts until the next begins, or until the pause after it.
        const qint64 start = marks.at(i).ms;
        const qint64 next = i + 1 < marks.size() ? marks.at(i + 1).ms : u.durationMs;
        while (pause != s.phonemes.cend() && (!pause->pause || pause->ms <= start))
            ++pause;
        const qint64 end = pause != s.phonemes.cend() ? std::min(next, pause->ms) : next;
        const int first = i == 0 ? 0 : marks.at(i).word;
        const int last = i + 1 < marks.size() ? marks.at(i + 1).word : voicedWords;
        qint64 total = 0;
        for (int w = first; w < last; ++w)
            total += text.words().at(w).length;
        qint64 done = 0;
        for (int w = first; w < last; ++w) {
            const SpeechText::Span span = text.words().at(w);
            const qint64 from = start + (end - start) * done / total;
            done += span.length;
            const qint64 to = start + (end - start) * done / total;
            if (to <= from)
                continue; // no time left to show it on its own
            UtteranceWord word;
            word.start = text.utf16At(span.start);
            word.length = text.utf16At(span.end()) - word.start;
            word.startMs = from;
            word.endMs = to;
            u.words.append(word);
        }
    }
    for (const Synthesis::Phoneme &p : s.phonemes) {
        if (p.ms >= u.durationMs)
            break;
        if (u.visemes.isEmpty() || u.visemes.constLast().shape != p.shape)
            u.visemes.append({p.ms, p.shape});
    }
    if (voicedWords < wordCount)
        paceRest(u, text, voicedWords);
    return u;
}

} // namespace

EspeakSpeech::EspeakSpeech(const QString &dataPath, QObject *parent)
    : QObject(parent), m_dataPath(dataPath), m_voice(kDefaultVoice)
{
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("espeak-ng"));
    m_thread->start();
}

EspeakSpeech::~EspeakSpeech()
{
    {
        QMutexLocker lock(&m_mutex);
        m_quit = true;
        m_abort = true;
        m_wake.wakeAll();
    }
    m_thread->wait();
}

QString EspeakSpeech::voiceFor(qint32 languageId)
{
    // The primary language is the low ten bits; the rest picks the country.
    switch (languageId) {
    case 1033:
        return kDefaultVoice;
    case 2057:
        return QStringLiteral("en");
    case 1046:
        return QStringLiteral("pt-br");
    case 2070:
        return QStringLiteral("pt");
    }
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

void EspeakSpeech::setLanguageId(qint32 languageId)
{
    QMutexLocker lock(&m_mutex);
    m_voice = voiceFor(languageId);
}

void EspeakSpeech::prepare(quint64 requestId, const QString &text)
{
    QMutexLocker lock(&m_mutex);
    // Wake the worker only when this line gives it work: queueing a long list must not wake it
    // (and contend for the lock) once per line while it waits for the performer to catch up.
    const bool couldRun = canRun();
    m_pending.push_back({requestId, text, m_voice});
    if (!couldRun && canRun())
        m_wake.wakeAll();
}

std::optional<Utterance> EspeakSpeech::take(quint64 requestId)
{
    QMutexLocker lock(&m_mutex);
    auto done = m_done.find(requestId);
    if (done != m_done.end()) {
        Utterance u = std::move(*done);
        m_done.erase(done);
        m_doneBytes -= u.pcm.size();
        m_wake.wakeAll();
        return u;
    }
    if (m_working == requestId)
        return std::nullopt;
    if (std::any_of(m_pending.cbegin(), m_pending.cend(), [&](const Job &j) { return j.id == requestId; }))
        return std::nullopt;
    // Never asked for, or already dropped: nothing will come, so let the line pass silently.
    qCDebug(lcCharacter) << "no utterance was prepared for request" << requestId;
    return Utterance();
}

void EspeakSpeech::cancel(quint64 requestId)
{
    QMutexLocker lock(&m_mutex);
    // Stop cancels a whole queue front to back: finding the one job, not scanning them all each
    // time, keeps that linear.
    const auto pending =
        std::find_if(m_pending.begin(), m_pending.end(), [&](const Job &j) { return j.id == requestId; });
    if (pending != m_pending.end())
        m_pending.erase(pending);
    if (m_working == requestId) {
        m_working = 0;
        m_abort = true;
    }
    auto done = m_done.find(requestId);
    if (done != m_done.end()) {
        m_doneBytes -= done->pcm.size();
        m_done.erase(done);
        m_wake.wakeAll();
    }
}

void EspeakSpeech::cancelMany(const QVector<quint64> &requestIds)
{
    // One pass over the waiting lines: dropping a list of thousands one by one would stall Stop.
    const QSet<quint64> ids(requestIds.cbegin(), requestIds.cend());
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_pending, [&](const Job &j) { return ids.contains(j.id); });
    if (ids.contains(m_working)) {
        m_working = 0;
        m_abort = true;
    }
    bool freed = false;
    for (auto done = m_done.begin(); done != m_done.end();) {
        if (ids.contains(done.key())) {
            m_doneBytes -= done->pcm.size();
            done = m_done.erase(done);
            freed = true;
        } else {
            ++done;
        }
    }
    if (freed)
        m_wake.wakeAll();
}

bool EspeakSpeech::canRun() const
{
    // Lines already made wait for the performer; do not pile up audio far ahead of it.
    return !m_pending.empty() && (m_done.isEmpty() || m_doneBytes < kLookAheadBytes);
}

void EspeakSpeech::run()
{
    {
        QMutexLocker engineLock(&engine().mutex);
        startEngine(m_dataPath);
    }
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&m_mutex);
            while (!m_quit && !canRun())
                m_wake.wait(&m_mutex);
            if (m_quit)
                return;
            job = std::move(m_pending.front());
            m_pending.pop_front();
            m_working = job.id;
            m_abort = false;
        }
        Utterance u = make(job);
        {
            QMutexLocker lock(&m_mutex);
            if (m_quit || m_working != job.id)
                continue; // cancelled while it was being made
            m_working = 0;
            m_doneBytes += u.pcm.size();
            m_done.insert(job.id, std::move(u));
        }
        Q_EMIT utteranceReady(job.id);
    }
}

Utterance EspeakSpeech::make(const Job &job)
{
    const SpeechText text(job.text);
    Engine &e = engine();
    QMutexLocker engineLock(&e.mutex);
    if (!startEngine(m_dataPath) || !selectVoice(job.voice))
        return WordPacer::pace(job.text);

    Synthesis s;
    s.abort = &m_abort;
    s.sampleRate = e.sampleRate;
    s.maxSamples = kMaxVoicedMs * e.sampleRate / 1000;
    e.active = &s;
    const QVector<SpeechText::Span> chunks = text.chunks(kChunkLength);
    for (int i = 0; i < chunks.size() && !s.aborted && s.cutCodePoint < 0; ++i) {
        if (s.samples() >= s.maxSamples) {
            s.cutCodePoint = chunks.at(i).start;
            break;
        }
        const QByteArray utf8 = text.utf8(chunks.at(i));
        s.chunkCodePoint = chunks.at(i).start;
        s.chunkSample = s.samples();
        // Only a piece that ends inside the line needs the pause a full stop would have had.
        const unsigned flags = espeakCHARS_UTF8 | (i + 1 < chunks.size() ? espeakENDPAUSE : 0);
        espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, flags, nullptr, nullptr);
    }
    e.active = nullptr;
    if (s.aborted)
        return Utterance();
    return assemble(text, s);
}
