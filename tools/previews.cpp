// SPDX-License-Identifier: GPL-3.0-or-later
// Renders animations as the stage plays them, frame by frame, without a display: as animated
// GIFs for the README and for review (ImageMagick's convert puts the frames together), or as one
// sheet of numbered frames for looking at a move step by step. Run with QT_QPA_PLATFORM=offscreen.
//
//   previews [--file Genie.acs] [--out dir] [--only Name,Name] [--every ms] [--scale n]
//   previews --say "text" [--out dir] [--every ms] [--scale n]   (Speaking.gif: the line, mouth and all)
//   previews --sheet out.png --only Name [--every ms] [--scale n] [--columns n] [--from ms] [--to ms]

#include "animationchoice.h"
#include "core/character/characterfile.h"
#include "core/character/performer.h"
#include "core/character/timeline.h"
#include "core/drawing/genierenderer.h"
#include "core/speech/espeakspeech.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

// Turns a character's animations into pictures by sampling poses at chosen times and painting each
// into an off-screen image. The main function loads the character file, picks the animations and
// then takes one of three routes: a sheet, a spoken line, or one GIF per animation. Sheets and
// plain GIFs sample an animation directly at given times, while the spoken line runs a Performer
// on a hand-driven clock and captures its pose after each step. All routes paint frames the same
// way, and both GIF routes share one writer that hands PNGs to an external program. The step and
// scale are clamped once in main, and the loops below rely on a positive step.
const QColor kBackdrop(0xe9, 0xee, 0xf3);

QImage frameOf(const CharacterFile &file, const Pose &pose, qreal scale)
{
    const QSizeF frame(file.frameWidth(), file.frameHeight());
    // The image is sized in scaled pixels, but the painter is scaled too, so the renderer below
    // still works in the character's own frame units.
    QImage image((frame * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackdrop);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    GenieRenderer::paint(p, pose, frame, file.skeleton());
    return image;
}

QImage frameAt(const CharacterFile &file, const Animation &a, qint64 t, qreal scale)
{
    return frameOf(file, Timeline::sample(a, t), scale);
}

// Time stands still until advance() is called, so the performer's progress depends on the number
// of steps taken and not on how long rendering takes.
class StepClock : public Clock
{
public:
    qint64 nowMs() const override { return m_now; }
    void advance(qint64 ms) { m_now += ms; }

private:
    qint64 m_now = 0;
};

// A loop plays its way in and then one more turn, so that the GIF's own repeat joins where the
// animation's does; anything else holds its last frame a moment before starting again.
QVector<qint64> timesOf(const Animation &a, qint64 every)
{
    QVector<qint64> times;
    // For a loop of 1000 ms that loops from 400 ms, end is 1000 + 600 = 1600, so sampling runs
    // past durationMs().
    const qint64 end = a.loops ? a.durationMs() + (a.durationMs() - a.loopFromMs) : a.durationMs();
    // The end itself is left out: in a loop it would repeat the frame at the loop point, and
    // otherwise it is added once below. With 100 ms and a step of 40 the times are 0, 40, 80 and
    // then 100. A step of zero would never finish.
    for (qint64 t = 0; t < end; t += every)
        times.append(t);
    if (!a.loops)
        times.append(a.durationMs());
    return times;
}

// frames are shown every ms apart; the last one holds a moment unless the GIF loops seamlessly.
bool writeGif(const QVector<QImage> &frames, qint64 every, bool seamless, const QString &name, const QString &path)
{
    // The folder and its PNGs are deleted when this function returns, so convert has to be done by
    // then.
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    // ImageMagick counts delays in hundredths of a second, so 40 ms becomes 4. A loop count of 0
    // repeats forever.
    QStringList args{QStringLiteral("-delay"), QString::number(every / 10.0), QStringLiteral("-loop"),
                     QStringLiteral("0")};
    for (int i = 0; i < frames.size(); ++i) {
        const QString png = dir.filePath(QStringLiteral("%1.png").arg(i, 5, 10, QLatin1Char('0')));
        if (!frames.at(i).save(png))
            return false;
        // A -delay applies to the images named after it, so placed just before the last PNG it
        // changes that frame alone, to 800 ms.
        if (i == frames.size() - 1 && !seamless)
            args << QStringLiteral("-delay") << QStringLiteral("80");
        args << png;
    }
    args << QStringLiteral("-layers") << QStringLiteral("Optimize") << path;
    QProcess convert;
    convert.start(QStringLiteral("convert"), args);
    // The wait also returns false when convert could not be started, so a missing program ends up
    // here as well as a timeout after two minutes.
    if (!convert.waitForFinished(120000) || convert.exitStatus() != QProcess::NormalExit ||
        convert.exitCode() != 0) {
        std::fprintf(stderr, "previews: convert failed for %s: %s\n", qPrintable(name),
                     qPrintable(QString::fromLocal8Bit(convert.readAllStandardError())));
        return false;
    }
    return true;
}

bool writeAnimation(const CharacterFile &file, const Animation &a, qint64 every, qreal scale, const QString &path)
{
    QVector<QImage> frames;
    for (const qint64 t : timesOf(a, every))
        frames.append(frameAt(file, a, t, scale));
    return writeGif(frames, every, a.loops, a.name, path);
}

// The genie says text as the stage would show it, mouth and all, from the end of his Show to a
// moment after the line.
bool writeSpeaking(const CharacterFile &file, const QString &text, qint64 every, qreal scale, const QString &path)
{
    // The speech source and clock are declared before the performer that is given them, so they
    // are destroyed after it.
    EspeakSpeech speech;
    StepClock clock;
    Performer performer(file, clock);
    performer.setSpeechSource(&speech);
    performer.setFrameGridMs(every, every);
    performer.enqueue(Request::Kind::Show, QString());
    // Plays the Show through without keeping frames, so the GIF starts with the line. The cap of
    // 1000 steps, 40 s of stage time at 40 ms, stops a performer that stays busy.
    for (int i = 0; i < 1000 && performer.isBusy(); ++i) {
        clock.advance(every);
        performer.update();
    }
    // The voice is made on a thread of its own; the clock waits for it here, where the stage
    // would show the genie standing still.
    std::atomic<bool> ready = false;
    // With no context object the lambda runs directly in the thread that emits the signal, so it
    // needs no event loop here, and the flag has to be atomic. Connect before the Speak request,
    // or an early signal could be missed.
    QObject::connect(&speech, &EspeakSpeech::utteranceReady, [&ready](quint64) { ready = true; });
    performer.enqueue(Request::Kind::Speak, text);
    // Waits at most 30 s of real time while the stage clock stays put. If the voice is still not
    // ready, recording goes ahead anyway.
    for (int wait = 0; wait < 3000 && !ready; ++wait)
        QThread::msleep(10);
    QVector<QImage> frames;
    // Recording goes on while the balloon is still up, even after the performer is idle, and stops
    // at 1500 frames, which is 60 s at 40 ms.
    for (int i = 0; i < 1500 && (performer.isBusy() || performer.balloon().shown); ++i) {
        clock.advance(every);
        performer.update();
        frames.append(frameOf(file, performer.pose(), scale));
    }
    return !frames.isEmpty() && writeGif(frames, every, false, QStringLiteral("speaking"), path);
}

bool writeSheet(const CharacterFile &file, const Animation &a, const QVector<qint64> &times, qreal scale,
                int columns, const QString &path)
{
    const QSize cell = (QSizeF(file.frameWidth(), file.frameHeight()) * scale).toSize();
    constexpr int kLabel = 14;
    // Rounds up so a part-filled last row gets its space: 23 frames in 10 columns give (23 + 9) /
    // 10 = 3 rows. No times give 0 rows and a null image, which save() reports as a failure.
    const int rows = (int(times.size()) + columns - 1) / columns;
    QImage sheet(columns * cell.width(), rows * (cell.height() + kLabel), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    QFont font;
    font.setPixelSize(11);
    p.setFont(font);
    for (int i = 0; i < times.size(); ++i) {
        // Fills row by row: with 10 columns, frame 23 lands in column 3 of row 2, both counted
        // from zero.
        const QPoint at((i % columns) * cell.width(), (i / columns) * (cell.height() + kLabel));
        p.drawImage(at, frameAt(file, a, times.at(i), scale));
        p.setPen(QColor(0xa0, 0xa8, 0xb4));
        // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so it is
        // shrunk to stay inside its own cell.
        p.drawRect(QRect(at, cell).adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        p.drawText(QRect(at + QPoint(0, cell.height()), QSize(cell.width(), kLabel)), Qt::AlignCenter,
                   QStringLiteral("%1 ms").arg(times.at(i)));
    }
    p.end();
    return sheet.save(path);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption fileOption(QStringLiteral("file"), QStringLiteral("Character file."),
                                        QStringLiteral("path"), QStringLiteral(LAMPA_DATA_DIR "/Genie.acs"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the GIFs."),
                                       QStringLiteral("dir"), QStringLiteral("previews"));
    const QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("Comma-separated animation names."),
                                        QStringLiteral("names"));
    const QCommandLineOption everyOption(QStringLiteral("every"), QStringLiteral("Time between frames, ms."),
                                         QStringLiteral("ms"), QStringLiteral("40"));
    const QCommandLineOption scaleOption(QStringLiteral("scale"), QStringLiteral("Pixels per logical pixel."),
                                         QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption sheetOption(QStringLiteral("sheet"),
                                         QStringLiteral("Write one PNG of numbered frames of the first animation."),
                                         QStringLiteral("path"));
    const QCommandLineOption columnsOption(QStringLiteral("columns"), QStringLiteral("Frames per row of a sheet."),
                                           QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption fromOption(QStringLiteral("from"), QStringLiteral("First time on a sheet, ms."),
                                        QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption toOption(QStringLiteral("to"), QStringLiteral("Last time on a sheet, ms."),
                                      QStringLiteral("ms"));
    const QCommandLineOption sayOption(QStringLiteral("say"), QStringLiteral("Write Speaking.gif: the genie says this."),
                                       QStringLiteral("text"));

    parser.addOptions({fileOption, outOption, onlyOption, everyOption, scaleOption, sheetOption, columnsOption,
                       fromOption, toOption, sayOption});
    // Prints and exits by itself on --help or an unknown option.
    parser.process(app);

    const auto loaded = CharacterFile::load(parser.value(fileOption));
    if (!loaded.file) {
        std::fprintf(stderr, "previews: %s: %s\n", qPrintable(parser.value(fileOption)), qPrintable(loaded.error));
        return 1;
    }
    // A reference into loaded, which therefore has to live until the end of main.
    const CharacterFile &file = *loaded.file;
    const auto choice = AnimationChoice::choose(file, parser.value(onlyOption), "previews");
    if (!choice)
        return 1;
    const QVector<const Animation *> &chosen = *choice;
    // Text that is not a number parses as 0 and becomes 10, so the step is always positive and the
    // sampling loops end.
    const qint64 every = std::clamp<qint64>(parser.value(everyOption).toLongLong(), 10, 1000);
    const qreal scale = std::clamp(parser.value(scaleOption).toDouble(), 0.25, 4.0);

    if (parser.isSet(sheetOption)) {
        if (chosen.isEmpty())
            return 1;
        // A sheet shows one animation only; further names in --only are ignored here.
        const Animation &a = *chosen.first();
        const qint64 from = std::max<qint64>(0, parser.value(fromOption).toLongLong());
        const qint64 to = parser.isSet(toOption) ? parser.value(toOption).toLongLong() : a.durationMs();
        QVector<qint64> times;
        // Unlike the GIF times, the end counts here, but only if a step lands on it: 0 to 100 by
        // 40 gives 0, 40 and 80. The 400-frame cap bounds the sheet's size when --to is large.
        for (qint64 t = from; t <= to && times.size() < 400; t += every)
            times.append(t);
        // At least one column, since writeSheet divides by this number.
        const int columns = std::clamp(parser.value(columnsOption).toInt(), 1, 40);
        if (!writeSheet(file, a, times, scale, columns, parser.value(sheetOption))) {
            std::fprintf(stderr, "previews: cannot write %s\n", qPrintable(parser.value(sheetOption)));
            return 1;
        }
        return 0;
    }

    // Reached only without --sheet, which wins over --say and does not create the output folder.
    const QString out = parser.value(outOption);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "previews: cannot make %s\n", qPrintable(out));
        return 1;
    }
    if (parser.isSet(sayOption)) {
        const QString path = QDir(out).filePath(QStringLiteral("Speaking.gif"));
        if (!writeSpeaking(file, parser.value(sayOption), every, scale, path))
            return 1;
        std::printf("previews: %s\n", qPrintable(path));
        return 0;
    }
    // Stops at the first animation that fails; GIFs already written stay in the folder.
    for (const Animation *a : chosen) {
        const QString path = QDir(out).filePath(a->name + QStringLiteral(".gif"));
        if (!writeAnimation(file, *a, every, scale, path))
            return 1;
        std::printf("previews: %s\n", qPrintable(path));
    }
    return 0;
}
