// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainform.h"

#include "core/character/logging.h"
#include "core/platform/dayclock.h"
#include "core/sequence/catalogue.h"
#include "core/sequence/introduction.h"
#include "core/settings/settingsstore.h"
#include "ui/dialogs.h"
#include "ui/keyboardroutes.h"
#include "ui/listselection.h"
#include "ui/mainformstyle.h"
#include "ui/menutypeahead.h"
#include "ui/sequencedelegate.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include <numeric>

using namespace MainFormStyle;
using ListSelection::selectedRow;

namespace {

qint16 buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

const QString talkPrompt = QStringLiteral("What to say ???");
const QString talkTitle = QStringLiteral("Add talk");

} // namespace

MainForm::MainForm(const MainFormServices &services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_services(services),
      Agent1(*services.agent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral(" Att använda  MS Agent och skapa egna sekvenser"));
    setFixedSize(481, 369);
    setColours(this, QColor(0x00, 0x00, 0xC0));
    createControls();
    connectHandlers();
    followSequence();
    createEditingActions();
}

MainForm::~MainForm()
{
    if (Character)
        Character->setPerformingObserver({});
    // The key routes watch the lists: they go first, so no event of a list being taken apart
    // reaches them half-destroyed.
    delete m_keys;
    m_keys = nullptr;
}

void MainForm::createControls()
{
    auto button = [](QWidget *parent, const char *name, const QString &caption, QRect geometry, QColor face) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(geometry);
        paintButton(b, face);
        return b;
    };
    auto list = [](QWidget *parent, const char *name, QRect geometry) {
        auto *l = new QListWidget(parent);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(geometry);
        l->setSortingEnabled(false);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return l;
    };

    Frame1 = new QGroupBox(QStringLiteral("Skapa sekvenser"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(8, 8, 289, 321);
    paintFrame(Frame1, QColor(0x00, 0x80, 0x80), QPalette().color(QPalette::WindowText));

    Command1 = button(Frame1, "Command1", QStringLiteral("Lägg till prat"), {8, 16, 145, 25},
                      QColor(0x80, 0x80, 0x00));
    Command2 = button(Frame1, "Command2", QStringLiteral("Lägg till animering"), {8, 48, 145, 25},
                      QColor(0x80, 0x40, 0x00));
    List1 = list(Frame1, "List1", {8, 80, 273, 134});
    setListColours(List1, QColor(0x00, 0x00, 0xFF), QColor(0xFF, 0xFF, 0x00));
    List1->setItemDelegate(new SequenceDelegate(
        [this](int row) {
            return (row == performingRow() ? SequenceDelegate::Performing : 0) |
                   (row == m_sequence.EditListIndex() ? SequenceDelegate::PendingEdit : 0);
        },
        List1));
    Killpart = button(Frame1, "Killpart", QStringLiteral("Avlägsna från listan"), {8, 224, 145, 25},
                      QColor(0xC0, 0x00, 0x00));
    ClearList = button(Frame1, "ClearList", QStringLiteral("Rensa allt från listan"), {8, 256, 145, 25},
                       QColor(0xFF, 0xFF, 0xFF));
    Playlist = button(Frame1, "Playlist", QStringLiteral("Spela listan"), {8, 288, 145, 25},
                      QColor(0xC0, 0xC0, 0xFF));

    Frame2 = new QGroupBox(QStringLiteral("Animeringsnamnen"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(304, 8, 169, 321);
    paintFrame(Frame2, QColor(0x00, 0x80, 0x00), QColor(0xFF, 0xFF, 0x00));
    List2 = list(Frame2, "List2", {8, 24, 153, 290});
    setListColours(List2, QColor(0x00, 0x00, 0xFF), QColor(0xFF, 0xFF, 0x00));
    List2->addItems(Catalogue::names());
    const QStringList descriptions = Catalogue::descriptions();
    for (int i = 0; i < List2->count(); ++i)
        List2->item(i)->setData(Qt::AccessibleDescriptionRole, descriptions.value(i));

    Infolist = list(this, "Infolist", {464, 8, 81, 30});
    Infolist->addItems(Catalogue::descriptions());
    Infolist->setFocusPolicy(Qt::NoFocus);
    Infolist->hide();

    Check1 = new QCheckBox(QStringLiteral("Visa introduktion när programmet startar."), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(8, 336, 289, 25);
    setColours(Check1, QColor(0x00, 0x00, 0xC0), QColor(0xFF, 0xFF, 0x00));

    ExitMe = button(this, "ExitMe", QStringLiteral("Avsluta"), {392, 336, 57, 25}, QColor(0xFF, 0x00, 0x00));

    // Screen readers name each control by its caption; a list by what it holds.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{Command1, Command2, Killpart,
                                                                       ClearList, Playlist, Check1, ExitMe})
        b->setAccessibleName(b->text());
    Frame1->setAccessibleName(Frame1->title());
    Frame2->setAccessibleName(Frame2->title());
    List1->setAccessibleName(QStringLiteral("Sekvensen"));
    List2->setAccessibleName(Frame2->title());
    Infolist->setAccessibleName(QStringLiteral("Animeringarnas beskrivningar"));

    Frame1->setFocusPolicy(Qt::NoFocus);
    Frame2->setFocusPolicy(Qt::NoFocus);
    QWidget *order[] = {Command1, Command2, Killpart, ClearList, Playlist, List1, List2, Check1, ExitMe};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    REG = new QMenu(this);
    REG->setObjectName(QStringLiteral("REG"));
    mnuEdit = REG->addAction(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuCopy = REG->addAction(QStringLiteral("&Copy"));
    mnuCopy->setObjectName(QStringLiteral("mnuCopy"));

    Ani = new QMenu(this);
    Ani->setObjectName(QStringLiteral("Ani"));
    for (int i = 0; i < Catalogue::count(); ++i) {
        QAction *item = Ani->addAction(QString());
        item->setObjectName(QStringLiteral("L1(%1)").arg(i));
        L1.append(item);
    }
    new MenuTypeAhead(Ani);
}

void MainForm::Form_Load()
{
    // Read before the genie appears, so that a fault's box does not stand beside his greeting.
    SettingsStore &settings = *m_services.settings;
    const std::optional<QString> load =
        settings.read(SettingsStore::applicationName(), Introduction::sectionRead(), Introduction::key(),
                      Introduction::settingText(true));
    if (!load) {
        fail(settings.errorString());
        return;
    }

    Agent1.Characters().Load(QStringLiteral("Genie"), characterFile);
    Character = Agent1.Characters().Item(QStringLiteral("Genie"));
    Character->setPerformingObserver([this](quint64 id) { performing(id); });
    Character->setLanguageID(1033);
    Character->Show();
    Character->Play(QStringLiteral("Greet"));
    Character->Speak(QStringLiteral("Hallo, and wellcome, to the, How, to use, MS, Agent. By Tovebrand."));
    Character->setLeft(250);
    Character->setTop(250);

    m_starting = true;
    Loadintro(*load);
    m_starting = false;
    if (m_failed)
        return;

    const int n = List2->count();
    for (int i = 0; i < n; ++i)
        L1.at(i)->setText(List2->item(i)->text());

    // What start-up put in the list is where undoing stops, and what counts as unchanged.
    m_history.clear();
    m_history.markSaved();
}

void MainForm::centreOnScreen()
{
    const QScreen *s = screen();
    if (!s)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    // A move of a window that is up, even to where it is, has the display server copy it.
    if (frame.topLeft() != frameGeometry().topLeft())
        move(frame.topLeft());
}

void MainForm::focusFirstControl()
{
    Command1->setFocus();
}

void MainForm::connectHandlers()
{
    // Only ExitMe_Click and the close box end the program; closing the last window must not
    // quit on its own, which would also take the genie off the screen during the farewell.
    setAttribute(Qt::WA_QuitOnClose, false);

    // toggled, not clicked: the program's own change of the box must reach the handler too.
    connect(Check1, &QCheckBox::toggled, this, [this] { Check1_Click(); });
    connect(Playlist, &QPushButton::clicked, this, [this] { Playlist_Click(); });
    List1->viewport()->installEventFilter(this);
    connect(List2, &QListWidget::clicked, this, [this] { List2_Click(); });
    connect(List2, &QListWidget::doubleClicked, this, [this] { List2_DblClick(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    for (int i = 0; i < L1.size(); ++i)
        connect(L1.at(i), &QAction::triggered, this, [this, i] { L1_Click(qint16(i)); });
    connect(Killpart, &QPushButton::clicked, this, [this] { KillPart_Click(); });
    connect(ClearList, &QPushButton::clicked, this, [this] { ClearList_Click(); });
    connect(mnuEdit, &QAction::triggered, this, [this] { mnuEdit_Click(); });
    connect(mnuCopy, &QAction::triggered, this, [this] { copySelectedEntry(); });
    connect(ExitMe, &QPushButton::clicked, this, [this] { ExitMe_Click(); });

    KeyboardRoutes::Handlers keys;
    keys.performSelected = [this] { List1_MouseDown(1, 0, 0, 0); };
    keys.sequenceMenu = [this](const QPoint &at) { REG->exec(at); };
    keys.preview = [this] { List2_DblClick(); };
    keys.describe = [this] { describeByKey(); };
    m_keys = new KeyboardRoutes(List1, List2, Command2, std::move(keys), this);
}

// List1 shows the sequence model: every change to it is made there first, then mirrored here.
void MainForm::followSequence()
{
    connect(&m_sequence, &SequenceEditor::entriesInserted, this, [this](int position, int count) {
        if (position == List1->count()) {
            List1->addItems(m_sequence.entries().mid(position, count));
            return;
        }
        for (int i = 0; i < count; ++i)
            List1->insertItem(position + i, m_sequence.entry(position + i));
    });
    connect(&m_sequence, &SequenceEditor::entryRemoved, this,
            [this](int position) { delete List1->takeItem(position); });
    connect(&m_sequence, &SequenceEditor::entryReplaced, this,
            [this](int position) { List1->item(position)->setText(m_sequence.entry(position)); });
    connect(&m_sequence, &SequenceEditor::entryMoved, this,
            [this](int from, int to) { List1->insertItem(to, List1->takeItem(from)); });
    connect(&m_sequence, &SequenceEditor::entriesReset, this, [this] {
        List1->clear();
        List1->addItems(m_sequence.entries());
    });
    // The mark of the entry the next pick replaces.
    connect(&m_sequence, &SequenceEditor::editListIndexChanged, List1->viewport(),
            qOverload<>(&QWidget::update));
}

bool MainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != List1->viewport() || event->type() != QEvent::MouseButtonPress || m_forwardingPress)
        return QWidget::eventFilter(watched, event);
    // The list moves its selection to the pressed row first, so a left press performs the entry
    // under the pointer rather than the one selected before.
    auto *press = static_cast<QMouseEvent *>(event);
    const qint16 button = buttonCode(press->button());
    const QPointF at = press->position();
    m_forwardingPress = true;
    QCoreApplication::sendEvent(watched, event);
    m_forwardingPress = false;
    List1_MouseDown(button, 0, int(at.x()), int(at.y()));
    return true;
}

void MainForm::Loadintro(const QString &Load)
{
    if (!Introduction::isOn(Load)) {
        Check1->setChecked(false);
        return;
    }
    // Check1_Click runs inside this call and stores "True" before the introduction is queued.
    Check1->setChecked(true);
    if (m_failed)
        return;
    Introduction::queueScript(*Character);
    m_sequence.insert(m_sequence.count(), Introduction::demonstrationSequence());
}

void MainForm::Check1_Click()
{
    SettingsStore &settings = *m_services.settings;
    if (settings.write(SettingsStore::applicationName(), Introduction::sectionWritten(), Introduction::key(),
                       Introduction::settingText(Check1->isChecked())))
        return;
    // Lampa runs as well with the setting unsaved; only the next start may differ.
    if (m_starting) {
        qCWarning(lcSettings).noquote() << settings.errorString();
        return;
    }
    // Once the user is at work, an unsaved setting is not worth the sequence they composed.
    m_services.dialogs->errorBox(settings.errorString(), QStringLiteral("Setting not saved"));
}

void MainForm::Playlist_Click()
{
    QList<int> rows(m_sequence.count());
    std::iota(rows.begin(), rows.end(), 0);
    track(m_sequence.performAll(*Character), rows);
}

void MainForm::track(const QList<AgentRequest> &requests, const QList<int> &rows)
{
    for (qsizetype i = 0; i < requests.size(); ++i) {
        if (requests.at(i).id != 0)
            m_queuedEntries.insert(requests.at(i).id, QPersistentModelIndex(List1->model()->index(rows.at(i), 0)));
    }
    // A character with nothing to do starts the first request before it returns.
    if (m_queuedEntries.contains(m_startedId))
        performing(m_startedId);
}

void MainForm::performing(quint64 id)
{
    m_startedId = id;
    m_performing = m_queuedEntries.take(id);
    if (id == 0 && !m_queuedEntries.isEmpty()) {
        // Nothing under way: a Stop dropped whatever was queued. Letting go of a long list's
        // entries at once held up a preview's first frame by some 20 ms, so they go a slice at a
        // time once the window has caught up. Stops that come faster than the slices go let the
        // older ones go at once, so that at most one list waits.
        m_droppedEntries.clear();
        m_droppedEntries.swap(m_queuedEntries);
        if (!m_dropTimer) {
            m_dropTimer = new QTimer(this);
            connect(m_dropTimer, &QTimer::timeout, this, [this] {
                auto it = m_droppedEntries.begin();
                for (int n = 0; n < 2048 && it != m_droppedEntries.end(); ++n)
                    it = m_droppedEntries.erase(it);
                if (m_droppedEntries.isEmpty())
                    m_dropTimer->stop();
            });
        }
        m_dropTimer->start(0);
    }
    // Ids only grow: the ones below were performed, or dropped by a Stop.
    for (auto it = m_queuedEntries.begin(); it != m_queuedEntries.end();)
        it = it.key() < id ? m_queuedEntries.erase(it) : std::next(it);
    List1->viewport()->update();
}

int MainForm::performingRow() const
{
    return m_performing.isValid() ? m_performing.row() : -1;
}

void MainForm::List1_MouseDown(qint16 Button, qint16, int, int)
{
    if (Button == 1) {
        const int row = selectedRow(List1);
        track({m_sequence.performOne(row, *Character)}, {row});
    } else if (Button == 2)
        REG->exec(QCursor::pos());
}

void MainForm::List2_Click()
{
    const int row = selectedRow(List2);
    if (row >= 0)
        List2->setToolTip(Infolist->item(row)->text());
}

void MainForm::describeByKey()
{
    List2_Click();
    const int row = selectedRow(List2);
    if (row < 0)
        return;
    // No pointer rests on the list to bring the tooltip up: show it at the row.
    const QRect at = List2->visualItemRect(List2->item(row));
    QToolTip::showText(List2->viewport()->mapToGlobal(at.bottomLeft()), List2->toolTip(), List2->viewport(), at);
}

void MainForm::List2_DblClick()
{
    const int row = selectedRow(List2);
    if (row < 0)
        return;
    Character->Stop();
    Character->Play(List2->item(row)->text());
}

void MainForm::listFull()
{
    m_services.dialogs->errorBox(
        QStringLiteral("The list is full: it holds at most %1 entries.").arg(SequenceEditor::maxEntries),
        QStringLiteral("List full"));
}

void MainForm::talkError()
{
    m_services.dialogs->errorBox(QStringLiteral("The Character must say somethink"), QStringLiteral("Talk error"));
}

void MainForm::Command1_Click()
{
    if (m_sequence.isFull()) {
        listFull();
        return;
    }
    if (!m_sequence.addTalk(m_services.dialogs->inputBox(talkPrompt, talkTitle, QString())))
        talkError();
    else
        showLastEntry();
}

void MainForm::showLastEntry()
{
    if (List1->count() > 0)
        List1->scrollToItem(List1->item(List1->count() - 1));
}

void MainForm::Command2_Click()
{
    Ani->exec(m_keys->menuPlace());
}

void MainForm::L1_Click(qint16 Index)
{
    switch (m_sequence.pickAnimation(L1.at(Index)->text())) {
    case SequenceEditor::Pick::Appended:
        showLastEntry();
        break;
    case SequenceEditor::Pick::Full:
        listFull();
        break;
    case SequenceEditor::Pick::Replaced:
        break;
    }
}

void MainForm::KillPart_Click()
{
    const int row = selectedRow(List1);
    if (row < 0) {
        m_services.dialogs->informationBox(QStringLiteral("You must first select somethink to remove"),
                                           QStringLiteral("Nothing to remove"));
        return;
    }
    m_sequence.removeAt(row);
}

void MainForm::ClearList_Click()
{
    m_sequence.clear();
}

void MainForm::mnuEdit_Click()
{
    Dialogs &dialogs = *m_services.dialogs;
    int row = selectedRow(List1);
    if (row < 0)
        return;
    if (!dialogs.confirmBox(QStringLiteral("Do want to edit ") + m_sequence.entry(row),
                            QStringLiteral("Edit seequens")))
        return;
    // The boxes run the event loop: the selection may have moved or gone while they were up.
    row = selectedRow(List1);
    if (row < 0)
        return;
    switch (SequenceEntry::kind(m_sequence.entry(row))) {
    case SequenceEntry::Kind::Talk: {
        // The old words, all selected: a small change is a small edit.
        const QString words =
            dialogs.inputBox(talkPrompt, talkTitle, SequenceEntry::payload(m_sequence.entry(row)));
        if (!m_sequence.editTalk(selectedRow(List1), words))
            talkError();
        break;
    }
    case SequenceEntry::Kind::Play:
        dialogs.noteBox(QStringLiteral("To change the animation, please click [add animation]\n"
                                       "and let the one you want to change be highligthed"));
        m_sequence.markForAnimationEdit(selectedRow(List1));
        break;
    case SequenceEntry::Kind::None:
        break;
    }
}

void MainForm::stopGenie()
{
    if (Character)
        Character->Stop();
}

void MainForm::ExitMe_Click()
{
    if (!m_farewellBegun && !saveChangesFirst())
        return;
    Character->Speak(QStringLiteral("Have a nice day, do not be foolish like Kalmbo !"));
    Character->Play(QStringLiteral("Congratulate"));
    Character->Play(QStringLiteral("Congratulate_2"));
    Character->Play(QStringLiteral("Pleased"));
    m_farewellBegun = true;
    Pause(10);
    // A later press has ended the program while this one waited: it never resumes.
    if (m_ending)
        return;
    close();
    endProgram();
}

void MainForm::Pause(double seconds)
{
    PauseLoop::run(seconds, *m_services.clock, m_services.eventWait, [this] { return m_ending; });
}

void MainForm::closeEvent(QCloseEvent *event)
{
    // During the farewell only the window goes; the pause still ends the program when it runs out.
    if (m_farewellBegun || m_ending) {
        event->accept();
        return;
    }
    if (!saveChangesFirst()) {
        event->ignore();
        return;
    }
    event->accept();
    endProgram();
}

void MainForm::keyPressEvent(QKeyEvent *event)
{
    // Not a shortcut: those wait for the window to be active, and without a window manager it
    // may not count as active after a box has closed, though its keys still arrive.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        stopGenie();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainForm::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!m_paintedOnce) {
        m_paintedOnce = true;
        qCDebug(lcTiming) << "MainForm exposed";
        Q_EMIT firstPainted();
    }
}

void MainForm::fail(const QString &message)
{
    m_failed = true;
    Q_EMIT failed(message);
}

void MainForm::endProgram()
{
    m_ending = true;
    // A hidden, disabled window takes no more input, so no handler runs after this.
    setEnabled(false);
    hide();
    QCoreApplication::exit(0);
    Q_EMIT programEnded();
}
