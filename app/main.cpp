// pelvaro: the desktop program. It starts with the splash; the splash creates the main window,
// which then opens the file named on the command line, if any.
#include <QApplication>
#include <cstdio>

#include "ui/principale/demarrage.h"
#include "ui/principale/form1.h"
#include "ui/principale/frm_splash.h"
#include "ui/commun/services_qt.h"

namespace {

QStringList argumentsDe(int argc, char** argv) {
    QStringList r;
    for (int i = 0; i < argc; ++i) r << QString::fromLocal8Bit(argv[i]);
    return r;
}

// Help, version or a usage error: printed, with the exit code of command-line tools.
int repondre(const pelvaro::LigneCommande& ligne) {
    const QByteArray texte = ligne.texte.toLocal8Bit();
    if (ligne.action == pelvaro::LigneCommande::Action::Erreur) {
        std::fprintf(stderr, "pelvaro : %s\n", texte.constData());
        return 2;
    }
    std::fputs(texte.constData(), stdout);
    if (!texte.endsWith('\n')) std::fputc('\n', stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Help and version need no display: answer them before any window system is opened.
    if (pelvaro::DemandeSansFenetre(argumentsDe(argc, argv))) {
        QCoreApplication application(argc, argv);
        pelvaro::PreparerNoms(application);
        return repondre(pelvaro::LireLigneCommande(QCoreApplication::arguments()));
    }

    QApplication application(argc, argv);
    pelvaro::PreparerApplication(application);
    const pelvaro::LigneCommande ligne = pelvaro::LireLigneCommande(QCoreApplication::arguments());
    if (ligne.action != pelvaro::LigneCommande::Action::Ouvrir) return repondre(ligne);
    pelvaro::ServicesQt services;

    auto* splash = new pelvaro::frmSplash(
        [&services, fichier = ligne.fichier] { pelvaro::OuvrirFenetrePrincipale(services, fichier); });
    splash->show();
    splash->activateWindow();
    return application.exec();
}
