// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/dayclock.h"
#include "core/settings/settingsstore.h"
#include "ui/mainform.h"
#include "ui/widgetdialogs.h"
#include "support/formcontrols.h"

#include <QSignalSpy>

#include <functional>

// A MainForm over the given agent with what main() gives it: the real boxes (unless `dialogs`
// stands in), the wall clock, the thread's event loop for waits and the settings file that
// XDG_CONFIG_HOME names when this is made. `adjust` may swap any of them before the window is
// built. Settings faults are caught in `faults` rather than ending the test.
class TestForm
{
public:
    explicit TestForm(Agent &agent, Dialogs *dialogs = nullptr,
                      const std::function<void(MainFormServices &)> &adjust = {})
        : form(services(agent, dialogs, adjust)), ui(form), faults(&form, &MainForm::failed)
    {
        m_boxes.setOwner(&form);
    }

private:
    MainFormServices services(Agent &agent, Dialogs *dialogs, const std::function<void(MainFormServices &)> &adjust)
    {
        MainFormServices s{&agent, dialogs ? dialogs : &m_boxes, &m_clock, &PauseLoop::waitForEvents, &m_settings};
        if (adjust)
            adjust(s);
        return s;
    }

    WidgetDialogs m_boxes;
    SystemDayClock m_clock;
    SettingsStore m_settings;

public:
    MainForm form;
    FormControls ui;
    QSignalSpy faults;
};
