// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/greeting.h"
#include "support/windowfixture.h"
#include "support/xserver.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QStyleFactory>

#include <sys/stat.h>

// Start-up with the show-introduction setting, and the check box that changes it.
class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void start_data();
    void start();
    void checkBoxWritesEachChange();
    void nextStartFollowsTheBox_data();
    void nextStartFollowsTheBox();
    void settingsFaultEndsTheProgram_data();
    void settingsFaultEndsTheProgram();
    // Qt Test finds a test's rows by the name with _data added, so this forwarder lets both fault
    // tests run on the same rows.
    void settingsFaultStopsTheStart_data() { settingsFaultEndsTheProgram_data(); }
    void settingsFaultStopsTheStart();
    void checkBoxWriteFaultIsReported();
    void settingThatCannotBeSavedLetsLampaStart();
    void settingsFaultShownBeforeTheGreeting();
};

namespace {

const QStringList &greeting = greetingRequests;

// What is asked of the genie after the greeting when the introduction is on. The lists are
// compared whole, so order, spelling and the case of names such as "gestureRight" all count.
const QStringList introduction{
    "Speak \"If you look\"",
    "Play \"gestureleft\"",
    "Speak \"To your right, you can see the animation that i can make\"",
    "Speak \"Try dobble click on one of the animations and i will show them to you\"",
    "Speak \"But please wait until i'm finished\"",
    "Play \"gestureRight\"",
    "Speak \"Please look to your left\"",
    "Speak \"This is where you can make your own seequens with me\"",
    "Speak \"Just add some speechs and animation and you are on your way\"",
    "Play \"Greet\"",
    "Speak \"Good luck\"",
};

// The entries the sequence holds after an introduced start. Without the introduction it starts
// empty.
const QStringList demonstration{
    "Play: Alert",
    "Talk: Greatings, Maaster. Ahhhh. it is nice, to be free, again",
    "Play: Suggest",
    "Talk: I have an, idea. Go to. the. bar and fix an drink for me. And",
    "Talk: Take the time, to sing for me. I would be very pleased. Thanks. Your, the best.",
    "Play: Pleased",
    "Talk: How about the music !",
    "Play: GetAttention",
    "Play: GetAttentionContinued",
    "Play: GetAttentionReturn",
};

// Puts a file at a path relative to the configuration folder, making its parent folders first. For
// "lampa" the parent is the configuration folder itself, so the file takes the place of the
// settings folder; for "lampa/settings.ini" the folder lampa is made and the file goes inside it.
void putBlocker(const QString &configHome, const QString &blocker, const QByteArray &contents)
{
    QDir(configHome).mkpath(QFileInfo(blocker).path());
    QFile file(QDir(configHome).filePath(blocker));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Returns an empty array both for an empty file and for one that cannot be opened.
QByteArray settingsBytes(const QString &configHome)
{
    QFile file(configHome + QStringLiteral("/lampa/settings.ini"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A write replaces the file with a new one, so a file left alone keeps its inode.
ino_t settingsInode(const QString &configHome)
{
    struct stat info = {};
    const QByteArray path = QFile::encodeName(configHome + QStringLiteral("/lampa/settings.ini"));
    // Zero stands for a file that could not be examined, so callers must rule it out before they
    // compare two results.
    return ::stat(path.constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

void TestStartup::initTestCase()
{
    // Fusion is built into Qt, so the widgets do not depend on the style of the desktop the tests
    // run on.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestStartup::start_data()
{
    // Null and empty differ here: QString() means a first start with no setting, while "" is a
    // stored empty text, which counts as off. That is why start() asks isNull() and not isEmpty().
    QTest::addColumn<QString>("stored"); // null: nothing stored
    QTest::addColumn<bool>("introduced");
    QTest::addColumn<QString>("storedAfter");

    QTest::newRow("first start") << QString() << true << "True";
    QTest::newRow("True") << "True" << true << "True";
    QTest::newRow("False") << "False" << false << "False";
    // Only the exact text "True" turns the introduction on. Another case, a blank on either side
    // or any other text means off, and the stored text stays as it was.
    QTest::newRow("lower case") << "true" << false << "true";
    QTest::newRow("capitals") << "TRUE" << false << "TRUE";
    QTest::newRow("trailing blank") << "True " << false << "True ";
    QTest::newRow("leading blank") << " True" << false << " True";
    QTest::newRow("empty text") << "" << false << "";
    QTest::newRow("other text") << "1" << false << "1";
}

void TestStartup::start()
{
    QFETCH(QString, stored);
    QFETCH(bool, introduced);
    QFETCH(QString, storedAfter);

    QTemporaryDir config;
    QByteArray before;
    ino_t inode = 0;
    if (!stored.isNull()) {
        // The variable has to be set before the store is used, so that the value lands in this
        // test's folder and not in the user's own settings.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QVERIFY(SettingsStore().write(SettingsStore::applicationName(), Introduction::sectionWritten(),
                                      Introduction::key(), stored));
        before = settingsBytes(config.path());
        inode = settingsInode(config.path());
        QVERIFY(inode != 0);
    }
    // The null string leaves the setting to what was written above, or to nothing at all on a
    // first start.
    WindowFixture w(QString(), config.path());

    QCOMPARE(w.startRequests, introduced ? greeting + introduction : greeting);
    QCOMPARE(w.ui->Check1->isChecked(), introduced);
    QCOMPARE(w.entries(), introduced ? demonstration : QStringList());
    QCOMPARE(w.stored(), std::optional<QString>(storedAfter));
    if (!stored.isNull()) {
        // The stored value is not written again, even where the box is checked to show it.
        QCOMPARE(settingsBytes(config.path()), before);
        // Equal bytes alone would not show a rewrite with the same text; a changed inode would.
        QCOMPARE(settingsInode(config.path()), inode);
    }
    QCOMPARE(w.form->sequence().EditListIndex(), qint16(-1));
    // The animation names are filled in whether or not the introduction runs; indexes 0, 6 and 75
    // are sampled.
    QCOMPARE(w.ui->L1.at(0)->text(), QStringLiteral("Acknowledge"));
    QCOMPARE(w.ui->L1.at(6)->text(), QStringLiteral("Congratulate_2"));
    QCOMPARE(w.ui->L1.at(75)->text(), QStringLiteral("Writing"));
    QVERIFY(w.dialogs.shown.isEmpty());
}

void TestStartup::checkBoxWritesEachChange()
{
    WindowFixture w(QStringLiteral("True"));
    // A start with "True" fills the sequence with the demonstration. Emptying it first lets the
    // last check show that clicking the box adds no entries.
    w.form->sequence().clear();
    // The box starts checked, so the first click stores "False", and each further click turns it
    // over. The store is read after every click, because each change must be written at once and
    // not when the window closes.
    const QStringList expected{"False", "True", "False"};
    for (const QString &text : expected) {
        w.click(w.ui->Check1);
        QCOMPARE(w.stored(), std::optional<QString>(text));
    }
    QVERIFY(w.requests().isEmpty());
    QVERIFY(w.entries().isEmpty());
}

void TestStartup::nextStartFollowsTheBox_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("introducedNext");
    // A first start leaves the box checked, so one click turns the next introduction off and a
    // second turns it on again. With no clicks, "False" and "yes" both stay off.
    QTest::newRow("unchecked after a first start") << QString() << 1 << false;
    QTest::newRow("checked again") << QString() << 2 << true;
    QTest::newRow("checked from off") << "False" << 1 << true;
    QTest::newRow("left alone off") << "False" << 0 << false;
    QTest::newRow("odd text, left alone") << "yes" << 0 << false;
}

void TestStartup::nextStartFollowsTheBox()
{
    QFETCH(QString, stored);
    QFETCH(int, clicks);
    QFETCH(bool, introducedNext);

    QTemporaryDir config;
    {
        // The block ends the first window before the next one starts. Both use the same folder, so
        // what the first left there is all that passes between them.
        WindowFixture first(stored, config.path());
        for (int i = 0; i < clicks; ++i)
            first.click(first.ui->Check1);
    }
    WindowFixture next(QString(), config.path());
    QCOMPARE(next.ui->Check1->isChecked(), introducedNext);
    // Only the number of requests is compared here; start() checks their texts.
    QCOMPARE(next.startRequests.size(), greeting.size() + (introducedNext ? introduction.size() : 0));
}

void TestStartup::settingsFaultEndsTheProgram_data()
{
    // The blocker's path may also appear in the fault text. The tests replace it there with the
    // full path, as the message names it.
    QTest::addColumn<QString>("blocker"); // relative to XDG_CONFIG_HOME
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("fault");
    QTest::newRow("folder is a file") << "lampa" << QByteArray("x") << "lampa is not a folder";
    QTest::newRow("garbled file") << "lampa/settings.ini" << QByteArray("[lampa/loadintro\n")
                                  << "line 1: a section header without its closing ]";
}

void TestStartup::settingsFaultEndsTheProgram()
{
    QFETCH(QString, blocker);
    QFETCH(QByteArray, contents);
    QFETCH(QString, fault);

    QTemporaryDir config;
    putBlocker(config.path(), blocker, contents);
    // Opened only after the program has ended, to check that the faulty file still holds the same
    // bytes.
    QFile file(config.filePath(blocker));

    QProcess lampa;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    // With the offscreen platform the program needs no display. It must also end by itself:
    // nothing here answers a dialog, and the wait gives up after 30 seconds.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    lampa.setProcessEnvironment(env);
    lampa.start(QStringLiteral(LAMPA_BINARY), {});
    QVERIFY(lampa.waitForFinished(30000));
    QCOMPARE(lampa.exitStatus(), QProcess::NormalExit);
    QCOMPARE(lampa.exitCode(), 1);
    const QString err = QString::fromUtf8(lampa.readAllStandardError());
    // replace() changes the string it is called on, so it works on a copy of fault. In the first
    // row "lampa is not a folder" becomes the full path followed by "is not a folder"; the second
    // row's text does not contain the blocker and stays the same.
    const QString expected =
        QStringLiteral("lampa: Cannot read the settings file %1/lampa/settings.ini: %2.")
            .arg(config.path(), QString(fault).replace(blocker, config.filePath(blocker)));
    QVERIFY2(err.contains(expected), qPrintable(err));
    QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), contents);
}

// The same faults in this process: the window reports the fault and goes no further.
void TestStartup::settingsFaultStopsTheStart()
{
    QFETCH(QString, blocker);
    QFETCH(QByteArray, contents);
    QFETCH(QString, fault);

    QTemporaryDir config;
    putBlocker(config.path(), blocker, contents);
    // The form runs in this process, so the variable must be set here before Form_Load() reads the
    // settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    RecordingAgent agent;
    ScriptedDialogs dialogs;
    TestForm t(agent, &dialogs);
    t.form.Form_Load();
    QCOMPARE(t.faults.count(), 1);
    QCOMPARE(t.faults.at(0).at(0).toString(),
             QStringLiteral("Cannot read the settings file %1/lampa/settings.ini: %2.")
                 .arg(config.path(), QString(fault).replace(blocker, config.filePath(blocker))));
    // Read before the greeting: nothing has been asked of the genie.
    QVERIFY(agent.character.requests.isEmpty());
    // Form_Load() stopped early: the box is unchecked, the sequence is empty and the animation
    // labels have no text yet.
    QVERIFY(!t.ui.Check1->isChecked());
    QCOMPARE(t.form.sequence().count(), 0);
    QCOMPARE(t.ui.L1.at(0)->text(), QString());
    QVERIFY(dialogs.shown.isEmpty());
}

// The settings folder turns into a file while the window is up, then the user clicks the box:
// an error box names the file and the reason, and the window goes on with the sequence intact.
void TestStartup::checkBoxWriteFaultIsReported()
{
    // Starting from "False" leaves the sequence empty, so the entry added below is the only one in
    // it.
    WindowFixture w(QStringLiteral("False"));
    QSignalSpy faults(w.form, &MainForm::failed);
    // The answer is queued before the click, because the click on Command1 asks for the text
    // through the scripted dialogs.
    w.dialogs.inputAnswers << QStringLiteral("still here");
    w.click(w.ui->Command1);
    const QString folder = w.configHome() + QStringLiteral("/lampa");
    // The folder has to go first, since a file cannot be created under the name of an existing
    // folder.
    QVERIFY(QDir(folder).removeRecursively());
    putBlocker(w.configHome(), QStringLiteral("lampa"), "x");
    w.click(w.ui->Check1);
    // A fault in writing is not fatal: unlike a fault in reading at start-up, it must not emit
    // failed().
    QCOMPARE(faults.count(), 0);
    // Entry 0 is the input box from Command1, so the error box is entry 1. value() gives an empty
    // string if no second box was shown, and the comparison then fails without an out-of-range
    // access.
    QCOMPARE(w.dialogs.shown.value(1),
             QStringLiteral("error \"Cannot write the settings file %1/settings.ini: %1 is not a folder.\" "
                            "\"Setting not saved\"")
                 .arg(folder));
    QVERIFY(w.form->isVisible());
    QCOMPARE(w.entries(), QStringList{QStringLiteral("Talk: still here")});
    // And the window still works.
    w.click(w.ui->Playlist);
    QCOMPARE(w.requests(), QStringList{QStringLiteral("Speak \"still here\"")});
}

void TestStartup::settingThatCannotBeSavedLetsLampaStart()
{
    // Nothing stored there, and no folder can be made for the first start's "True".
    const QString unwritable = QStringLiteral("/proc/self");
    // Checks the premise of the test: /proc takes no new folders, not even from root.
    QVERIFY(!QDir().mkpath(unwritable + QStringLiteral("/lampa")));
    WindowFixture w(QString(), unwritable);
    QCOMPARE(w.startRequests, greeting + introduction);
    QVERIFY(w.ui->Check1->isChecked());
    QCOMPARE(w.entries(), demonstration);
    QCOMPARE(w.ui->L1.at(75)->text(), QStringLiteral("Writing"));
    // The failed write of the first start's "True" brings up no box, whereas a failed write after
    // a click does.
    QVERIFY(w.dialogs.shown.isEmpty());
    QVERIFY(w.form->isVisible());
}

// The real program on a private X server: the box for a garbled settings file is up before the
// genie has been asked for anything, and it carries Lampa's icon.
void TestStartup::settingsFaultShownBeforeTheGreeting()
{
    XServer x(QSize(1024, 768));
    QVERIFY(!x.display().isEmpty());
    QTemporaryDir config;
    QDir(config.path()).mkpath(QStringLiteral("lampa"));
    QFile file(config.filePath(QStringLiteral("lampa/settings.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[lampa/loadintro\n");
    // Closing flushes the text to disk, so the program finds the garbled line when it starts.
    file.close();

    QProcess lampa;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(x.display()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Turns on the log of requests, so that anything asked of the genie would appear in the error
    // output examined below.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lampa.character.requests.debug=true"));
    lampa.setProcessEnvironment(env);
    lampa.start(QStringLiteral(LAMPA_BINARY), {});
    QVERIFY(lampa.waitForStarted());

    // Gives the ids of the visible windows whose title is the given word, alone or followed by a
    // blank: "Lampa" matches "Lampa" and "Lampa 2" but not "Lampas". A search that fails gives the
    // same empty result as one that finds nothing.
    const auto visible = [&x](const QString &title) {
        return x.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), QStringLiteral("^%1( |$)").arg(title)})
            .value_or(QByteArray())
            .trimmed();
    };
    QByteArray err;
    // Reading drains the process's buffer, so the output is gathered in err. The pointer returned
    // is valid only until err changes again.
    const auto errorOutput = [&] { return (err += lampa.readAllStandardError()).constData(); };
    QTRY_VERIFY2_WITH_TIMEOUT(!visible(QStringLiteral("Lampa")).isEmpty(), errorOutput(), 20000);
    // The search may list several ids, one to a line; the first is taken as the box.
    const QString box = QString::fromLatin1(visible(QStringLiteral("Lampa"))).split(u'\n').first();
    // Give a genie that was asked for already the time to come up beside the box.
    QTest::qWait(500);
    QVERIFY(visible(QStringLiteral("Genie")).isEmpty());
    // Called for its side effect: it adds what was logged during the wait to err before the
    // checks.
    errorOutput();
    QVERIFY2(err.contains("Cannot read the settings file"), err.constData());
    QVERIFY2(!err.contains("Show") && !err.contains("Greet"), err.constData());
    const QByteArray icon =
        x.run(QStringLiteral("xprop"), {QStringLiteral("-id"), box, QStringLiteral("_NET_WM_ICON")})
            .value_or(QByteArray());
    // xprop prints this prefix only when the window has the property, so it shows that an icon is
    // set but not which one.
    QVERIFY2(icon.startsWith("_NET_WM_ICON(CARDINAL) = "), icon.constData());

    // Key presses go to the focused window, so the box is focused first, and --sync waits until it
    // has the focus. Return then closes the box, and the program must end with code 1.
    QVERIFY(x.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), box,
                                              QStringLiteral("key"), QStringLiteral("Return")}));
    QVERIFY(lampa.waitForFinished(10000));
    QCOMPARE(lampa.exitCode(), 1);
}

int main(int argc, char **argv)
{
    // The application object must exist before qExec(), since the tests create widgets and
    // initTestCase() sets the style.
    QApplication app(argc, argv);
    // Fonts are then measured at 96 dots per inch, whatever the screen reports.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
