// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainform.h"
#include "core/sequence/catalogue.h"
#include "support/formservices.h"
#include "support/greeting.h"
#include "support/recordingagent.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>

// Builds the main form around a recording agent and checks it from outside: each control's class,
// parent, caption, place and colours, then the window, lists, tab order, menus and loading. Qt
// Test runs init() and cleanup() around every test function and every data row, so no test sees a
// form that another has changed. Most checks look at the form as constructed; those that need the
// agent call Form_Load() themselves and then read what the agent recorded. controls_data() feeds
// controls() one row per control, matched by object name.
class TestMainForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void controls_data();
    void controls();
    void window();
    void listsAndCreationState();
    void tabOrderFromCommand1();
    void menus();
    void startUpRequests();
    void loadFailureReachesTheCaller();

private:
    // The form is built on a reference to this agent, so the agent has to outlive it. Declared
    // first, it is also destroyed last if cleanup() has not run.
    std::unique_ptr<RecordingAgent> m_agent;
    std::unique_ptr<TestForm> m_testForm;
    // Borrowed from m_testForm, like m_ui: both dangle after cleanup() until the next init() sets
    // them again.
    MainForm *m_form = nullptr;
    const FormControls *m_ui = nullptr;
};

void TestMainForm::initTestCase()
{
    // The pixel colours in controls() depend on how the style paints, so one style is fixed for
    // all platforms before any widget exists. The application takes ownership of the style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestMainForm::init()
{
    m_agent = std::make_unique<RecordingAgent>();
    m_testForm = std::make_unique<TestForm>(*m_agent);
    m_form = &m_testForm->form;
    m_ui = &m_testForm->ui;
}

void TestMainForm::cleanup()
{
    // The form goes first because it was given a reference to the agent; the other order would
    // leave it holding a dead one while it is being destroyed.
    m_testForm.reset();
    m_agent.reset();
}

void TestMainForm::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QColor>("back");   // invalid: the toolkit's own
    QTest::addColumn<QColor>("text");   // invalid: the toolkit's own
    QTest::addColumn<QPoint>("sample"); // a point of the control where its back colour shows

    const QColor none;
    // Geometry is relative to the parent: Command1 at (8, 16) inside Frame1 at (8, 8) sits at (16,
    // 24) in the form. This row's sample (220, 260) lies right of the buttons, which end at x 152,
    // and below List1, which ends at y 213, so it hits the frame itself.
    QTest::newRow("Frame1") << "Frame1"
                            << "QGroupBox"
                            << "MainForm"
                            << "Skapa sekvenser" << QRect(8, 8, 289, 321) << QColor(0x008080) << none
                            << QPoint(220, 260);
    QTest::newRow("Command1") << "Command1"
                              << "QPushButton"
                              << "Frame1"
                              << "Lägg till prat" << QRect(8, 16, 145, 25) << QColor(0x808000) << none
                              << QPoint(4, 4);
    QTest::newRow("Command2") << "Command2"
                              << "QPushButton"
                              << "Frame1"
                              << "Lägg till animering" << QRect(8, 48, 145, 25) << QColor(0x804000) << none
                              << QPoint(4, 4);
    // The sample is the middle of the 273 by 134 list, which works because List1 starts with no
    // rows to paint over it.
    QTest::newRow("List1") << "List1"
                           << "QListWidget"
                           << "Frame1"
                           << "" << QRect(8, 80, 273, 134) << QColor(0x0000FF) << QColor(0xFFFF00)
                           << QPoint(136, 67);
    QTest::newRow("Killpart") << "Killpart"
                              << "QPushButton"
                              << "Frame1"
                              << "Avlägsna från listan" << QRect(8, 224, 145, 25) << QColor(0xC00000) << none
                              << QPoint(4, 4);
    QTest::newRow("ClearList") << "ClearList"
                               << "QPushButton"
                               << "Frame1"
                               << "Rensa allt från listan" << QRect(8, 256, 145, 25) << QColor(0xFFFFFF)
                               << none << QPoint(4, 4);
    QTest::newRow("Playlist") << "Playlist"
                              << "QPushButton"
                              << "Frame1"
                              << "Spela listan" << QRect(8, 288, 145, 25) << QColor(0xC0C0FF) << none
                              << QPoint(4, 4);
    QTest::newRow("Frame2") << "Frame2"
                            << "QGroupBox"
                            << "MainForm"
                            << "Animeringsnamnen" << QRect(304, 8, 169, 321) << QColor(0x008000)
                            << QColor(0xFFFF00) << QPoint(4, 200);
    QTest::newRow("List2") << "List2"
                           << "QListWidget"
                           << "Frame2"
                           << "" << QRect(8, 24, 153, 290) << QColor(0x0000FF) << QColor(0xFFFF00)
                           << QPoint(100, 5);
    // With no back colour given, controls() never reads the sample, so (-1, -1) is only a filler.
    QTest::newRow("Infolist") << "Infolist"
                              << "QListWidget"
                              << "MainForm"
                              << "" << QRect(464, 8, 81, 30) << none << none << QPoint(-1, -1);
    QTest::newRow("Check1") << "Check1"
                            << "QCheckBox"
                            << "MainForm"
                            << "Visa introduktion när programmet startar." << QRect(8, 336, 289, 25)
                            << QColor(0x0000C0) << QColor(0xFFFF00) << QPoint(286, 2);
    QTest::newRow("ExitMe") << "ExitMe"
                            << "QPushButton"
                            << "MainForm"
                            << "Avsluta" << QRect(392, 336, 57, 25) << QColor(0xFF0000) << none
                            << QPoint(4, 4);
}

static QString captionOf(QWidget *w)
{
    // Covers push buttons and check boxes alike, as both derive from QAbstractButton.
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    // Lists have no caption. A null QString compares equal to the "" in their rows.
    return QString();
}

void TestMainForm::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    QFETCH(QColor, back);
    QFETCH(QColor, text);
    QFETCH(QPoint, sample);

    // The search is recursive, so it finds controls inside the frames too; the parent comparison
    // below is what pins down where each one sits.
    auto *w = m_form->findChild<QWidget *>(name);
    QVERIFY(w);
    // An exact class name, so a subclass with its own Q_OBJECT would fail here even though a cast
    // would accept it.
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), kind);
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(captionOf(w), caption);
    QCOMPARE(w->geometry(), geometry);
    QVERIFY(w->toolTip().isEmpty());
    if (back.isValid()) {
        // What is painted, not what is asked for: Fusion ignores a palette on buttons.
        const QImage picture = w->grab().toImage();
        QCOMPARE(QColor(picture.pixel(sample)).name(), back.name());
    }
    if (text.isValid()) {
        // List items are drawn with the Text role, group box titles and check box labels with
        // WindowText. Only the palette is checked here, since a pixel of thin, smoothed lettering
        // would be unreliable.
        const QPalette::ColorRole role =
            qobject_cast<QListWidget *>(w) ? QPalette::Text : QPalette::WindowText;
        QCOMPARE(w->palette().color(role).name(), text.name());
    }
}

void TestMainForm::window()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral(" Att använda  MS Agent och skapa egna sekvenser"));
    QCOMPARE(m_form->size(), QSize(481, 369));
    // Minimum and maximum both equal to the size are what keep the window from being resized.
    QCOMPARE(m_form->minimumSize(), QSize(481, 369));
    QCOMPARE(m_form->maximumSize(), QSize(481, 369));
    const Qt::WindowFlags flags = m_form->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(m_form->palette().color(QPalette::Window).name(), QStringLiteral("#0000c0"));
    // A bare spot of the form: below Frame2, which ends at y 328, and right of ExitMe, which ends
    // at x 448.
    QCOMPARE(QColor(m_form->grab().toImage().pixel(470, 360)).name(), QStringLiteral("#0000c0"));

    m_form->show();
    // The frame's size is only dependable once the window is on screen, so centring waits for
    // that.
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    m_form->centreOnScreen();
    const QRect screen = m_form->screen()->availableGeometry();
    // One pixel in total is allowed for integer centres; being one off both across and down gives
    // 2 and fails.
    QVERIFY((m_form->frameGeometry().center() - screen.center()).manhattanLength() <= 1);
}

void TestMainForm::listsAndCreationState()
{
    QCOMPARE(m_ui->List2->count(), 76);
    QCOMPARE(m_ui->Infolist->count(), 76);
    for (int i = 0; i < 76; ++i) {
        QCOMPARE(m_ui->List2->item(i)->text(), Catalogue::name(i));
        QCOMPARE(m_ui->Infolist->item(i)->text(), Catalogue::description(i));
    }
    QCOMPARE(m_ui->Infolist->item(65)->text(), QStringLiteral("Puts hands over ears "));
    // isHidden() rather than !isVisible(): the form is not shown here, so every child would count
    // as not visible.
    QVERIFY(m_ui->Infolist->isHidden());
    for (QListWidget *l : {m_ui->List1, m_ui->List2, m_ui->Infolist}) {
        QCOMPARE(l->currentRow(), -1);
        QCOMPARE(l->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(!l->isSortingEnabled());
    }
    QCOMPARE(m_ui->List1->count(), 0);
    QVERIFY(!m_ui->Check1->isChecked());
    // QCOMPARE wants the same type on both sides, hence the cast.
    QCOMPARE(m_form->sequence().EditListIndex(), qint16(-1));
    QCOMPARE(m_form->character(), nullptr);
}

void TestMainForm::tabOrderFromCommand1()
{
    m_form->show();
    QApplication::setActiveWindow(m_form);
    // Without an active window QApplication::focusWidget() is null, and the lines below
    // dereference it.
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    m_ui->Command1->setFocus();
    QStringList visited{QApplication::focusWidget()->objectName()};
    // Nine presses visit the other eight controls and come back to Command1, which shows that the
    // ring closes. Each key goes to whichever widget has focus by then.
    for (int i = 0; i < 9; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, (QStringList{"Command1", "Command2", "Killpart", "ClearList", "Playlist", "List1",
                                   "List2", "Check1", "ExitMe", "Command1"}));
}

void TestMainForm::menus()
{
    QVERIFY(!m_ui->REG->isVisible());
    QVERIFY(!m_ui->Ani->isVisible());
    QVERIFY(m_form->findChildren<QMenuBar *>().isEmpty());
    QCOMPARE(m_ui->REG->actions(), (QList<QAction *>{m_ui->mnuEdit, m_ui->mnuCopy}));
    QCOMPARE(m_ui->mnuEdit->text(), QStringLiteral("&Edit"));
    QCOMPARE(m_ui->mnuCopy->text(), QStringLiteral("&Copy"));
    QCOMPARE(int(m_ui->L1.size()), 76);
    QCOMPARE(m_ui->Ani->actions().size(), 76);
    // Before Form_Load() the entries exist, in the same order in the menu and in L1, but have no
    // text; the load fills in the catalogue names.
    for (int i = 0; i < 76; ++i) {
        QCOMPARE(m_ui->Ani->actions().at(i), m_ui->L1.at(i));
        QCOMPARE(m_ui->L1.at(i)->text(), QString());
    }
    m_form->Form_Load();
    for (int i = 0; i < 76; ++i)
        QCOMPARE(m_ui->L1.at(i)->text(), Catalogue::name(i));
    QCOMPARE(m_ui->L1.at(0)->text(), QStringLiteral("Acknowledge"));
    QCOMPARE(m_ui->L1.at(6)->text(), QStringLiteral("Congratulate_2"));
    QCOMPARE(m_ui->L1.at(75)->text(), QStringLiteral("Writing"));
}

void TestMainForm::startUpRequests()
{
    m_form->Form_Load();
    // Only the opening requests are compared, so more may follow. If fewer were recorded, mid()
    // returns a shorter list and the comparison fails.
    QCOMPARE(m_agent->character.requests.mid(0, greetingRequests.size()), greetingRequests);
    QCOMPARE(m_form->character(), &m_agent->character);
    QCOMPARE(m_form->sequence().EditListIndex(), qint16(-1));
}

void TestMainForm::loadFailureReachesTheCaller()
{
    // Must be set before Form_Load(), which makes the load request.
    m_agent->failLoad = QStringLiteral("The character file \"Genie.acs\" was not found.");
    QVERIFY_THROWS_EXCEPTION(AgentError, m_form->Form_Load());
    // The failed load is itself recorded, and its being the sole entry shows that nothing more was
    // asked of the character after the exception.
    QCOMPARE(m_agent->character.requests, QStringList{"Load \"Genie\" \"Genie.acs\""});
}

// Creates the QApplication that widgets need before running the tests.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
