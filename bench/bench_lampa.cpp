// SPDX-License-Identifier: GPL-3.0-or-later
// A measured session with the real window and genie: starts like the program does, then plays
// the scenarios of BenchDriver and prints their figures. Run by bench/run_bench.py on Xvfb.

#include "benchdriver.h"

#include "ui/lampaapplication.h"
#include "core/platform/dayclock.h"
#include "core/settings/settingsstore.h"
#include "ui/mainform.h"
#include "ui/widgetdialogs.h"
#include "core/character/characterlocator.h"
#include "ui/stageagent.h"

#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char **argv)
{
    LampaApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    try {
        const QString programDirectory = QCoreApplication::applicationDirPath();
        StageAgent agent(programDirectory);
        WidgetDialogs dialogs;
        const SystemDayClock clock;
        SettingsStore settings;
        MainForm form({&agent, &dialogs, &clock, &PauseLoop::waitForEvents, &settings});
        dialogs.setOwner(&form);
        // A figure measured after the window gave up would be worthless: stop the run instead.
        QObject::connect(&form, &MainForm::failed, &form, [](const QString &message) {
            std::fprintf(stderr, "bench: %s\n", qPrintable(message));
            std::_Exit(1);
        });
        form.Form_Load();
        form.show();
        form.centreOnScreen();
        StageCharacter *genie = agent.character(QStringLiteral("Genie"));
        if (!genie) {
            std::fprintf(stderr, "bench: the genie did not load\n");
            return 1;
        }
        BenchDriver driver(form, *genie,
                           CharacterLocator::find(QStringLiteral("Genie.acs"), programDirectory));
        driver.run();
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 1;
    }
}
