// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sequence/introduction.h"
#include "core/settings/settingsstore.h"
#include "support/formservices.h"
#include "support/recordingagent.h"
#include "support/scripteddialogs.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// A started MainForm over a recording character and scripted boxes, with a settings folder of
// its own, and the user's gestures on its real widgets.
class WindowFixture
{
public:
    // `stored`: the setting text put in the store before the start; null = nothing stored.
    // `configHome`: the settings folder of an earlier run to start in, instead of a new one.
    // `adjust`: swaps what the window leans on before it is built.
    explicit WindowFixture(const QString &stored = QStringLiteral("False"),
                           const QString &configHome = QString(),
                           const std::function<void(MainFormServices &)> &adjust = {})
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.isEmpty() ? m_config.path() : configHome));
        if (!stored.isNull())
            SettingsStore().write(SettingsStore::applicationName(), Introduction::sectionWritten(),
                                  Introduction::key(), stored);
        m_testForm = std::make_unique<TestForm>(agent, &dialogs, adjust);
        form = &m_testForm->form;
        ui = &m_testForm->ui;
        form->Form_Load();
        form->show();
        startRequests = requests();
        requests().clear();
    }

    QString configHome() const { return m_config.path(); }
    QStringList &requests() { return agent.character.requests; }
    QListWidget *list() const { return ui->List1; }
    // Entries put straight into the sequence, as start-up would: nothing to undo, nothing unsaved.
    void addEntries(const QStringList &more)
    {
        QVERIFY(form->sequence().insert(form->sequence().count(), more));
        form->history().clear();
        form->history().markSaved();
    }

    QStringList entries() const
    {
        QStringList texts;
        for (int i = 0; i < ui->List1->count(); ++i)
            texts << ui->List1->item(i)->text();
        return texts;
    }

    std::optional<QString> stored() const
    {
        return SettingsStore().read(SettingsStore::applicationName(), Introduction::sectionRead(),
                                    Introduction::key(), QStringLiteral("<nothing>"));
    }

    void click(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // A press and release of `button` over row `row` of `list` (-1: below the last row).
    static void pressRow(QListWidget *list, int row, Qt::MouseButton button,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QPoint at;
        if (row >= 0) {
            list->scrollToItem(list->item(row));
            at = list->visualItemRect(list->item(row)).center();
        } else {
            at = QPoint(list->viewport()->width() / 2, list->viewport()->height() - 3);
        }
        QTest::mousePress(list->viewport(), button, modifiers, at);
        QTest::mouseRelease(list->viewport(), button, modifiers, at);
    }

    // Acts on the pop-up menu as soon as it is open, as the user would from the keyboard.
    static void whenMenuOpens(const std::function<void(QMenu *)> &act)
    {
        QTimer::singleShot(0, [act] {
            QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            act(menu);
            // A failed check leaves the menu open; close it so that the test goes on to report it.
            if (menu && menu->isVisible())
                menu->close();
        });
    }

    static void choose(QMenu *menu, QAction *item)
    {
        menu->setActiveAction(item);
        QTest::keyClick(menu, Qt::Key_Return);
    }

    // "Lägg till animering", then a pick of the named animation.
    void pickAnimation(const QString &name)
    {
        int index = -1;
        for (int i = 0; i < ui->L1.size(); ++i) {
            if (ui->L1.at(i)->text() == name)
                index = i;
        }
        QVERIFY2(index >= 0, qPrintable(name));
        QMenu *expected = ui->Ani;
        QAction *item = ui->L1.at(index);
        whenMenuOpens([expected, item](QMenu *menu) {
            QCOMPARE(menu, expected);
            choose(menu, item);
        });
        click(ui->Command2);
    }

    RecordingAgent agent;
    ScriptedDialogs dialogs;
    QStringList startRequests;

private:
    QTemporaryDir m_config;
    std::unique_ptr<TestForm> m_testForm;

public:
    MainForm *form = nullptr;
    FormControls *ui = nullptr;
};
