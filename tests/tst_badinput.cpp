// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/manualclock.h"
#include "ui/mainform.h"
#include "support/formservices.h"
#include "core/character/clock.h"
#include "ui/stageagent.h"
#include "ui/stagecharacter.h"
#include "core/sequence/introduction.h"
#include "core/settings/settingsstore.h"
#include "support/logcapture.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

// Awkward answers typed into the real input box: each is kept as typed, played by the real
// character service without a fault, and can be edited afterwards through the real boxes.
class TestBadInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keptPlayedAndEditable_data();
    void keptPlayedAndEditable();

private:
    // Runs `user` on the next modal box as soon as it is up.
    void whenModal(const std::function<void(QWidget *)> &user);
    int m_boxes = 0;
};

void TestBadInput::initTestCase()
{
    QVERIFY(SettingsStore().write(SettingsStore::applicationName(), Introduction::sectionWritten(),
                                  Introduction::key(), QStringLiteral("False")));
}

void TestBadInput::whenModal(const std::function<void(QWidget *)> &user)
{
    QTimer::singleShot(0, this, [this, user] {
        QPointer<QWidget> box = QApplication::activeModalWidget();
        QVERIFY(box);
        ++m_boxes;
        user(box);
        // A failed check leaves the box open; close it so that the test goes on to report it.
        if (box && box->isVisible())
            box->close();
    });
}

static QString answerOf(const char *kind)
{
    const QByteArray k(kind);
    if (k == "1 MB") {
        QString s;
        const QString word = QStringLiteral("lampa genie ");
        while (s.size() < 1024 * 1024)
            s += word;
        return s.left(1024 * 1024);
    }
    if (k == "lone high surrogate")
        return QStringLiteral("before ") + QChar(0xD83D) + QStringLiteral(" after");
    if (k == "lone low surrogate")
        return QChar(0xDE00) + QStringLiteral("starts the line");
    return QString();
}

void TestBadInput::keptPlayedAndEditable_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("1 MB") << answerOf("1 MB");
    QTest::newRow("only blanks") << QStringLiteral("     ");
    QTest::newRow("emoji and other non-BMP text")
        << QStringLiteral("Hi 😀🧞‍♂️ 𝄞 𠜎 👍🏽 there");
    QTest::newRow("right-to-left") << QStringLiteral("مرحبا بالعالم שלום עולם");
    QTest::newRow("mixed directions") << QStringLiteral("say \u202Eolleh\u202C and שלום 123");
    QTest::newRow("combining marks") << QStringLiteral(
        "e\u0301\u0302\u0303 Z\u0351\u0352\u0353\u0354 a\u20DD");
    QTest::newRow("control characters and tabs")
        << QStringLiteral("one\ttwo\u0001\u0007\u001B[31m three\u007F\u0085\u2028four");
    QTest::newRow("lone high surrogate") << answerOf("lone high surrogate");
    QTest::newRow("lone low surrogate") << answerOf("lone low surrogate");
    QTest::newRow("zero-width and nul") << QStringLiteral("a\u200Bb\uFEFFc") + QChar(0) + QStringLiteral("d");
}

void TestBadInput::keptPlayedAndEditable()
{
    QFETCH(QString, answer);
    auto *clock = new ManualClock;
    StageAgent agent(QStringLiteral(LAMPA_DATA_DIR), [clock] { return std::unique_ptr<Clock>(clock); });
    TestForm testForm(agent);
    MainForm &form = testForm.form;
    const FormControls &ui = testForm.ui;
    form.Form_Load();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    StageCharacter *c = agent.character(QStringLiteral("Genie"));
    clock->advance(60000);
    c->tick();
    c->Stop();

    // Typed into the real input box (pasted, for the long one) and confirmed.
    m_boxes = 0;
    whenModal([&answer](QWidget *box) {
        auto *edit = box->findChild<QLineEdit *>();
        QVERIFY(edit);
        // Keys for plain ASCII; the rest arrives as an input method or a paste would commit it.
        const bool keys = answer.size() < 200 && std::all_of(answer.cbegin(), answer.cend(), [](QChar ch) {
                              return ch >= u' ' && ch < u'\x7f';
                          });
        if (keys)
            QTest::keyClicks(edit, answer);
        else
            edit->insert(answer);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QTest::mouseClick(ui.Command1, Qt::LeftButton);
    QCOMPARE(m_boxes, 1);
    QCOMPARE(ui.List1->count(), 1);
    const QString entry = ui.List1->item(0)->text();
    QCOMPARE(entry.size(), answer.size() + 6);
    QVERIFY2(entry == u"Talk: " + answer, "the entry is not the answer as typed");

    LogCapture log;
    // Played: a left press on the row speaks it; the genie gets on with it and is stopped.
    ui.List1->setCurrentRow(0);
    QTest::mousePress(ui.List1->viewport(), Qt::LeftButton, {},
                      ui.List1->visualItemRect(ui.List1->item(0)).center());
    QTest::mouseRelease(ui.List1->viewport(), Qt::LeftButton, {},
                        ui.List1->visualItemRect(ui.List1->item(0)).center());
    // Handed over whole: the service got exactly the words, and its queue took them on.
    QCOMPARE(log.lines("lampa.character.requests"), QStringList{u"Speak \"" + answer + u'"'});
    QCOMPARE(log.lines("lampa.character.queue").value(0), u"start Speak \"" + answer + u'"');
    for (int i = 0; i < 120; ++i) {
        clock->advance(StageCharacter::kFrameMs);
        c->tick();
        QCoreApplication::processEvents();
    }
    c->Stop();
    c->tick();
    QVERIFY(!c->performer().isBusy());
    QCOMPARE(ui.List1->item(0)->text(), entry);

    // Editable afterwards: confirm, then the new words replace the old.
    m_boxes = 0;
    whenModal([this, answer](QWidget *box) {
        auto *confirm = qobject_cast<QMessageBox *>(box);
        QVERIFY(confirm);
        whenModal([answer](QWidget *input) {
            auto *edit = input->findChild<QLineEdit *>();
            QVERIFY(edit);
            // Opens with the words, all selected, so that typing replaces them.
            QVERIFY(edit->text() == answer);
            QVERIFY(edit->selectedText() == answer);
            QTest::keyClicks(edit, QStringLiteral("edited"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        confirm->button(QMessageBox::Yes)->click();
    });
    ui.List1->setCurrentRow(0);
    ui.mnuEdit->trigger();
    QCOMPARE(m_boxes, 2);
    QCOMPARE(ui.List1->item(0)->text(), QStringLiteral("Talk: edited"));
}

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
