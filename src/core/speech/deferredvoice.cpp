// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/speech/deferredvoice.h"

#include "core/character/logging.h"
#include "core/speech/wordpacer.h"

#include <QDir>
#include <QLibrary>
#include <QMetaObject>
#include <QThread>

// Keeps lines flowing while a voice library is loaded on a worker thread. The worker resolves
// three symbols and posts the outcome to the loader's own thread, where finish() settles the state
// before it emits finished(). DeferredSpeech holds requests until then and replays them into the
// real source, or paces them if loading failed. DeferredOutput has no queue and asks the loader
// again at each start(). Neither wrapper begins the load: start() has to be called on the shared
// loader, and until then requests stay pending.
VoiceLoader::VoiceLoader(QString modulePath, QObject *parent)
    : QObject(parent), m_modulePath(std::move(modulePath))
{}

VoiceLoader::~VoiceLoader()
{
    // Mapping a library cannot be interrupted; it takes milliseconds.
    if (m_thread)
        m_thread->wait();
}

QString VoiceLoader::modulePath(const QString &programDirectory)
{
    // The macro has to be a string literal, as it is joined to the file name at compile time;
    // cleanPath() then folds any ".." in the result.
    const QDir dir(programDirectory);
    return QDir::cleanPath(dir.absoluteFilePath(QStringLiteral(LAMPA_VOICE_FROM_PROGRAM "/lampa-voice.so")));
}

void VoiceLoader::start()
{
    // No path leads back to Waiting, so a loader makes one attempt, even if that one fails.
    if (m_state != State::Waiting)
        return;
    m_state = State::Loading;
    m_thread.reset(QThread::create([this] { loadHere(); }));
    m_thread->setObjectName(QStringLiteral("voice loader"));
    m_thread->start();
}

void VoiceLoader::loadHere()
{
    // The module stays loaded for the rest of the run: the voices made from it live that long.
    QLibrary library(m_modulePath);
    QString error;
    if (!library.load()) {
        error = library.errorString();
    } else {
        const auto revision =
            reinterpret_cast<VoiceModule::RevisionFn>(library.resolve(VoiceModule::kRevisionSymbol));
        const auto speech =
            reinterpret_cast<VoiceModule::MakeSpeechFn>(library.resolve(VoiceModule::kSpeechSymbol));
        const auto output =
            reinterpret_cast<VoiceModule::MakeOutputFn>(library.resolve(VoiceModule::kOutputSymbol));
        // revision() can be called only once all three symbols are known to exist.
        if (!revision || !speech || !output)
            error = QStringLiteral("%1 is not Lampa's voice module").arg(m_modulePath);
        else if (revision() != VoiceModule::kRevision)
            error = QStringLiteral("%1 belongs to another version of Lampa").arg(m_modulePath);
        else {
            // Stored only after every check has passed, because finish() takes a non-null
            // m_makeSpeech as the sign of success.
            m_makeSpeech = speech;
            m_makeOutput = output;
        }
    }
    // Queued to the loader's thread, so that m_state and m_error change only there and finished()
    // is emitted there.
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            m_error = error;
            finish();
        },
        Qt::QueuedConnection);
}

void VoiceLoader::finish()
{
    // Posting this call was the worker's last step, so the wait is short.
    m_thread->wait();
    m_state = m_makeSpeech ? State::Ready : State::Failed;
    if (m_state == State::Failed)
        qCWarning(lcCharacter).noquote()
            << QStringLiteral("no voice: %1; lines are shown at reading pace without sound").arg(m_error);
    // Emitted after the state is set, since DeferredSpeech::loaded() calls makeSpeech(), which
    // gives nothing unless Ready.
    Q_EMIT finished();
}

std::unique_ptr<SpeechSource> VoiceLoader::makeSpeech() const
{
    if (m_state != State::Ready)
        return nullptr;
    return std::unique_ptr<SpeechSource>(m_makeSpeech());
}

std::unique_ptr<VoiceOutput> VoiceLoader::makeOutput() const
{
    if (m_state != State::Ready)
        return nullptr;
    return std::unique_ptr<VoiceOutput>(m_makeOutput());
}

DeferredSpeech::DeferredSpeech(std::shared_ptr<VoiceLoader> loader) : m_loader(std::move(loader))
{
    // A load that is already over will not emit finished() again, so its result is picked up at
    // once.
    switch (m_loader->state()) {
    case VoiceLoader::State::Ready:
    case VoiceLoader::State::Failed:
        loaded();
        break;
    default:
        connect(m_loader.get(), &VoiceLoader::finished, this, &DeferredSpeech::loaded);
    }
}

DeferredSpeech::~DeferredSpeech() = default;

void DeferredSpeech::loaded()
{
    m_real = m_loader->makeSpeech();
    if (!m_real) {
        // m_text is kept on failure: take() still needs it to pace the lines.
        m_failed = true;
        return;
    }
    // The language goes first because it counts only for lines prepared after it.
    if (m_languageId)
        m_real->setLanguageId(*m_languageId);
    // After prepare(5), prepare(6) and cancel(5), m_order holds 5 and 6 but m_text only 6, so 6
    // alone is handed on.
    for (const quint64 id : std::as_const(m_order)) {
        const auto text = m_text.constFind(id);
        if (text != m_text.cend())
            m_real->prepare(id, *text);
    }
    m_order.clear();
    m_order.squeeze();
    m_text.clear();
    m_text.squeeze();
}

void DeferredSpeech::prepare(quint64 requestId, const QString &text)
{
    if (m_real)
        return m_real->prepare(requestId, text);
    if (!m_failed)
        m_order.append(requestId);
    m_text.insert(requestId, text);
}

std::optional<Utterance> DeferredSpeech::take(quint64 requestId)
{
    if (m_real)
        return m_real->take(requestId);
    // A line still held is "not yet"; an unknown or cancelled one gets an empty utterance, so that
    // nobody waits for it.
    if (!m_failed)
        return m_text.contains(requestId) ? std::nullopt : std::optional(Utterance());
    // Without a voice the line still takes as long as reading it.
    const QString text = m_text.take(requestId);
    return text.isEmpty() ? Utterance() : WordPacer::pace(text);
}

void DeferredSpeech::cancel(quint64 requestId)
{
    if (m_real)
        return m_real->cancel(requestId);
    // The id stays in m_order, which saves a search; loaded() skips ids without text.
    m_text.remove(requestId);
}

void DeferredSpeech::cancelMany(const QVector<quint64> &requestIds)
{
    if (m_real)
        return m_real->cancelMany(requestIds);
    for (const quint64 id : requestIds)
        m_text.remove(id);
}

void DeferredSpeech::setLanguageId(qint32 languageId)
{
    if (m_real)
        return m_real->setLanguageId(languageId);
    m_languageId = languageId;
}

DeferredOutput::DeferredOutput(std::shared_ptr<VoiceLoader> loader) : m_loader(std::move(loader)) {}

DeferredOutput::~DeferredOutput() = default;

bool DeferredOutput::start(const Utterance &utterance)
{
    // makeOutput() gives null until the loader is Ready, so a later line can get sound after
    // earlier ones were declined.
    if (!m_real)
        m_real = m_loader->makeOutput();
    return m_real && m_real->start(utterance);
}

void DeferredOutput::stop()
{
    if (m_real)
        m_real->stop();
}

std::optional<qint64> DeferredOutput::positionMs() const
{
    if (!m_real)
        return std::nullopt;
    return m_real->positionMs();
}
