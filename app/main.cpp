// pelvaro: the desktop program. It starts with the splash; the splash creates the main window.
#include <QApplication>

#include "ui/demarrage.h"
#include "ui/form1.h"
#include "ui/frm_splash.h"
#include "ui/services_qt.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    pelvaro::PreparerApplication(application);
    pelvaro::ServicesQt services;

    auto* splash = new pelvaro::frmSplash([&services] {
        auto* principale = new pelvaro::Form1(services);
        principale->setAttribute(Qt::WA_DeleteOnClose);
        principale->show();
    });
    splash->show();
    splash->activateWindow();
    return application.exec();
}
