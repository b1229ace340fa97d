// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainform.h"
#include "support/formservices.h"
#include "ui/widgetdialogs.h"
#include "support/recordingagent.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// The real modal boxes: what they show, and what the user's keys and clicks make of them.
class TestWidgetDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inputBox_data();
    void inputBox();
    void messageBoxes_data();
    void messageBoxes();
    void saveChangesBox_data();
    void saveChangesBox();
    void fileDialogs_data();
    void fileDialogs();
    void windowUsesTheRealInputBox();

private:
    // Runs `user` on the modal box as soon as it is up; `seen` says one was.
    void whenModal(const std::function<void(QWidget *)> &user);
    // Reset by whenModal() and set once a modal box was found. Tests check it after the dialog
    // call, since otherwise a box that never came up would skip the checks inside the callback
    // unnoticed.
    bool m_seen = false;
};

// Call this before the code that opens the box. That call blocks in the box's own event loop, and
// the zero timer fires from within that loop, so `user` can act while the caller is still waiting.
void TestWidgetDialogs::whenModal(const std::function<void(QWidget *)> &user)
{
    m_seen = false;
    // `user` is captured by value because the function object passed in may be gone when the timer
    // fires. The tests' own lambdas capture locals by reference, which works because the blocking
    // dialog call keeps those locals alive.
    QTimer::singleShot(0, this, [this, user] {
        QWidget *box = QApplication::activeModalWidget();
        // A failed check returns from this lambda, not from the test. m_seen then stays false, and
        // the caller's own check on it fails as well.
        QVERIFY(box);
        m_seen = true;
        // The user's action may close the box and destroy it. The guarded pointer turns null in
        // that case, so the check below does not touch a deleted widget.
        QPointer<QWidget> guard(box);
        user(box);
        // A failed check leaves the box open; close it so that the test goes on to report it.
        if (guard && guard->isVisible())
            guard->close();
    });
}

void TestWidgetDialogs::inputBox_data()
{
    QTest::addColumn<QString>("opening"); // the words the box opens with
    QTest::addColumn<QList<int>>("keys"); // pressed before the typing
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("closeKey");
    QTest::addColumn<QString>("answer");
    const QList<int> none;
    const QString music = QStringLiteral("How about the music");
    QTest::newRow("typed and confirmed")
        << QString() << none << "How about the music !" << int(Qt::Key_Return) << "How about the music !";
    QTest::newRow("blanks kept") << QString() << none << "  two  " << int(Qt::Key_Return) << "  two  ";
    QTest::newRow("confirmed empty") << QString() << none << "" << int(Qt::Key_Return) << "";
    QTest::newRow("cancelled") << QString() << none << "words" << int(Qt::Key_Escape) << "";
    // The opening words start out selected, so the first typed character replaces them all.
    QTest::newRow("opening words, typed over") << music << none << "Hi" << int(Qt::Key_Return) << "Hi";
    // End drops the selection and puts the cursor behind the words, so " !" is added to them.
    QTest::newRow("opening words, kept and added to")
        << music << QList<int>{Qt::Key_End} << " !" << int(Qt::Key_Return) << "How about the music !";
    QTest::newRow("opening words, confirmed as they are")
        << music << none << "" << int(Qt::Key_Return) << music;
    QTest::newRow("opening words, deleted") << music << QList<int>{Qt::Key_Delete} << "" << int(Qt::Key_Return)
                                            << "";
    QTest::newRow("opening words, cancelled") << music << none << "" << int(Qt::Key_Escape) << "";
    // Pasted lines: an entry never holds a line break.
    QTest::newRow("pasted lines") << QString() << none << "one\ntwo\r\nthree\rfour" << int(Qt::Key_Return)
                                  << "one two three four";
    // Other breaks are text to the file, and kept as typed.
    QTest::newRow("pasted Unicode breaks") << QString() << none << QString::fromUtf8("a\u2028b\u2029c\u0085d\ve\ff")
                                           << int(Qt::Key_Return) << QString::fromUtf8("a\u2028b\u2029c\u0085d\ve\ff");
    // One space per break, neither merged nor trimmed: two leading breaks give two spaces, and the
    // one at the end gives one. In the row "pasted lines" the pair \r\n counts as a single break.
    QTest::newRow("pasted blank lines") << QString() << none << "\n\nx\n" << int(Qt::Key_Return) << "  x ";
}

void TestWidgetDialogs::inputBox()
{
    QFETCH(QString, opening);
    QFETCH(QList<int>, keys);
    QFETCH(QString, typed);
    QFETCH(int, closeKey);
    QFETCH(QString, answer);

    QWidget parent;
    parent.show();
    WidgetDialogs dialogs(&parent);
    // The lambda runs inside the inputBox() call further down, so its checks see the box as the
    // user would, before anything is typed.
    whenModal([&](QWidget *box) {
        auto *input = qobject_cast<QInputDialog *>(box);
        QVERIFY(input);
        QCOMPARE(input->windowTitle(), QStringLiteral("Add talk"));
        QCOMPARE(input->labelText(), QStringLiteral("What to say ???"));
        QCOMPARE(input->textValue(), opening);
        QCOMPARE(input->parentWidget(), &parent);
        // QInputDialog does not expose its line edit, so it is looked up among the children. Keys
        // must go to the edit itself, which handles typing and the selection.
        auto *edit = input->findChild<QLineEdit *>();
        QVERIFY(edit);
        // The whole opening text must be selected. The rows that type over it or delete it depend
        // on this.
        QCOMPARE(edit->selectedText(), opening);
        // These keys come before the typing because they decide what happens to the selection: End
        // keeps the words, Delete removes them.
        for (const int key : keys)
            QTest::keyClick(edit, Qt::Key(key));
        // Keys typed one by one cannot carry a line break; a paste inserts the whole text.
        if (typed.contains(QRegularExpression(QStringLiteral("[\\n\\r\\v\\f\\x{85}\\x{2028}\\x{2029}]"))))
            edit->insert(typed);
        else
            QTest::keyClicks(edit, typed);
        // This ends the modal loop, and inputBox() returns with the answer. Without it whenModal()
        // would close the box, which counts as a cancel.
        QTest::keyClick(edit, Qt::Key(closeKey));
    });
    // Blocks until the callback has closed the box.
    QCOMPARE(dialogs.inputBox(QStringLiteral("What to say ???"), QStringLiteral("Add talk"), opening), answer);
    QVERIFY(m_seen);
}

void TestWidgetDialogs::messageBoxes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton"); // 0: a lone OK, which Enter presses anyway
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("userKey"); // 0: click the No button
    QTest::addColumn<bool>("answer");

    // Plain ints, because the columns are declared as int and the enum and flag types would not
    // match them.
    const int ok = QMessageBox::Ok;
    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    QTest::newRow("error") << "error" << int(QMessageBox::Critical) << ok << 0 << "Talk error"
                           << int(Qt::Key_Return) << true;
    QTest::newRow("information") << "information" << int(QMessageBox::Information) << ok << 0
                                 << "Nothing to remove" << int(Qt::Key_Return) << true;
    // The two confirm rows with a key share the same default button, Yes. They show that Enter
    // follows the default while Escape still answers No.
    QTest::newRow("confirm, Enter is Yes")
        << "confirm" << int(QMessageBox::NoIcon) << yesNo << int(QMessageBox::Yes) << "Edit seequens"
        << int(Qt::Key_Return) << true;
    QTest::newRow("confirm, Escape is No")
        << "confirm" << int(QMessageBox::NoIcon) << yesNo << int(QMessageBox::Yes) << "Edit seequens"
        << int(Qt::Key_Escape) << false;
    QTest::newRow("confirm, No clicked") << "confirm" << int(QMessageBox::NoIcon) << yesNo
                                         << int(QMessageBox::Yes) << "Edit seequens" << 0 << false;
    // noteBox() takes no title, so the application's display name is expected in its place.
    QTest::newRow("note") << "note" << int(QMessageBox::NoIcon) << ok << 0
                          << QGuiApplication::applicationDisplayName() << int(Qt::Key_Return) << true;
}

void TestWidgetDialogs::messageBoxes()
{
    QFETCH(QString, kind);
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(QString, title);
    QFETCH(int, userKey);
    QFETCH(bool, answer);

    // Two lines, to check that the line break reaches the box unchanged.
    const QString text = QStringLiteral("first line\nsecond line");
    QWidget parent;
    parent.show();
    WidgetDialogs dialogs(&parent);
    whenModal([&](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QVERIFY(box);
        QCOMPARE(box->parentWidget(), &parent);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->windowTitle(), title);
        QCOMPARE(int(box->icon()), icon);
        QCOMPARE(int(box->standardButtons()), buttons);
        // Rows with a lone OK carry 0 and skip this. For the others standardButton() turns the
        // button back into its enum value so that it can be compared with the column.
        if (defaultButton) {
            QVERIFY(box->defaultButton());
            QCOMPARE(int(box->standardButton(box->defaultButton())), defaultButton);
        }
        // A row with 0 clicks No, so it must belong to a box that has such a button. The confirm
        // rows are the ones that do.
        if (userKey)
            QTest::keyClick(box, Qt::Key(userKey));
        else
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    // The error, information and note boxes give no answer to compare, so their rows expect this
    // initial true. confirmBox() alone overwrites it.
    bool result = true;
    if (kind == QLatin1String("error"))
        dialogs.errorBox(text, title);
    else if (kind == QLatin1String("information"))
        dialogs.informationBox(text, title);
    else if (kind == QLatin1String("confirm"))
        result = dialogs.confirmBox(text, title);
    else
        dialogs.noteBox(text);
    // Checked before the answer: if no box came up, the result says nothing about the user's key.
    QVERIFY(m_seen);
    QCOMPARE(result, answer);
}

void TestWidgetDialogs::saveChangesBox_data()
{
    using C = Dialogs::SaveChoice;
    QTest::addColumn<QString>("button"); // empty: press `key`
    QTest::addColumn<int>("key");
    // The enum is a column type of its own, so the column and the QFETCH in saveChangesBox() must
    // name the same type.
    QTest::addColumn<C>("choice");
    QTest::newRow("Spara clicked") << "Spara" << 0 << C::Save;
    // Declining to save and cancelling are different answers. The caller needs to tell "go on
    // without saving" from "do not go on".
    QTest::newRow("Spara inte clicked") << "Spara inte" << 0 << C::Discard;
    QTest::newRow("Avbryt clicked") << "Avbryt" << 0 << C::Cancel;
    QTest::newRow("Enter is Spara") << "" << int(Qt::Key_Return) << C::Save;
    QTest::newRow("Escape is Avbryt") << "" << int(Qt::Key_Escape) << C::Cancel;
}

void TestWidgetDialogs::saveChangesBox()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(Dialogs::SaveChoice, choice);
    QWidget parent;
    parent.show();
    WidgetDialogs dialogs(&parent);
    const QString text = QStringLiteral("Vill du spara ändringarna i sekvensen?");
    whenModal([&](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        QVERIFY(box);
        QCOMPARE(box->parentWidget(), &parent);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->windowTitle(), QGuiApplication::applicationDisplayName());
        QStringList captions;
        for (QAbstractButton *b : box->buttons())
            captions << b->text();
        // The order of the buttons depends on the platform's layout, so the captions are sorted
        // first and the comparison covers just which ones are there.
        captions.sort();
        QCOMPARE(captions, (QStringList{"Avbryt", "Spara", "Spara inte"}));
        if (!button.isEmpty()) {
            for (QAbstractButton *b : box->buttons()) {
                // The whole caption has to match, since "Spara" is also the beginning of "Spara
                // inte".
                if (b->text() == button)
                    QTest::mouseClick(b, Qt::LeftButton);
            }
        } else {
            // The key goes to the box, not to a button, so the box's own default and escape
            // buttons decide the answer.
            QTest::keyClick(box, Qt::Key(key));
        }
    });
    QCOMPARE(dialogs.saveChangesBox(text), choice);
    QVERIFY(m_seen);
}

void TestWidgetDialogs::fileDialogs_data()
{
    QTest::addColumn<bool>("saving");
    QTest::addColumn<QString>("typed"); // empty: cancel
    QTest::addColumn<QString>("answer");
    QTest::newRow("open") << false << "old.lampa"
                          << "old.lampa";
    QTest::newRow("open cancelled") << false << ""
                                    << "";
    // The suffix passed to saveFileName() is added when the typed name has none: "new" becomes
    // "new.lampa".
    QTest::newRow("save adds the suffix") << true << "new"
                                          << "new.lampa";
    // A name that already has a suffix stays as it is, even when the suffix does not match the
    // filter.
    QTest::newRow("save keeps a suffix") << true << "new.txt"
                                         << "new.txt";
    QTest::newRow("save cancelled") << true << ""
                                    << "";
}

void TestWidgetDialogs::fileDialogs()
{
    QFETCH(bool, saving);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QTemporaryDir dir;
    // Gives the open row a file that exists. It stays empty, as nothing reads it here.
    QFile old(dir.filePath(QStringLiteral("old.lampa")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    QWidget parent;
    parent.show();
    WidgetDialogs dialogs(&parent);
    const QString title = saving ? QStringLiteral("Spara sekvens") : QStringLiteral("Öppna sekvens");
    whenModal([&](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(dialog->acceptMode(), saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (typed.isEmpty()) {
            // reject() is what the cancel button leads to. The return leaves just this callback,
            // and the test goes on to check the answer.
            dialog->reject();
            return;
        }
        // "fileNameEdit" is the object name in Qt's own widget-based file dialog. A native dialog
        // has no such child, so this also checks that Qt's dialog was used.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        // A bare name is resolved against the directory the dialog was opened in, here the
        // temporary one.
        name->setText(typed);
        QTest::keyClick(name, Qt::Key_Return);
    });
    const QString filter = QStringLiteral("Lampa-sekvenser (*.lampa)");
    const QString chosen = saving ? dialogs.saveFileName(title, filter, QStringLiteral("lampa"), dir.path())
                                  : dialogs.openFileName(title, filter, dir.path());
    QVERIFY(m_seen);
    // The temporary directory has a different name in each run, so just the file name is compared.
    QCOMPARE(chosen.isEmpty() ? QString() : QFileInfo(chosen).fileName(), answer);
}

// Goes through the whole window rather than calling WidgetDialogs directly: a click on the button
// opens the real box, and the typed words end up in the list.
void TestWidgetDialogs::windowUsesTheRealInputBox()
{
    QTemporaryDir config;
    // Set before the form is built, so that settings looked up under this variable come from an
    // empty temporary directory and not from the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    RecordingAgent agent;
    TestForm testForm(agent);
    MainForm &form = testForm.form;
    const FormControls &ui = testForm.ui;
    form.Form_Load();
    form.show();
    // Empties whatever the form loaded, so that the count of 1 below can only come from the new
    // entry.
    form.sequence().clear();
    // Must be set up before the click, because mouseClick() does not return until the input box
    // has been closed.
    whenModal([](QWidget *box) {
        auto *edit = box->findChild<QLineEdit *>();
        QVERIFY(edit);
        QTest::keyClicks(edit, QStringLiteral("Hej"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QTest::mouseClick(ui.Command1, Qt::LeftButton);
    QVERIFY(m_seen);
    QCOMPARE(ui.List1->count(), 1);
    // The list shows the typed words behind a "Talk: " prefix, which the user did not type.
    QCOMPARE(ui.List1->item(0)->text(), QStringLiteral("Talk: Hej"));
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestWidgetDialogs)
#include "tst_widgetdialogs.moc"
