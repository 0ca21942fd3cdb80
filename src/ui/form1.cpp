#include "ui/form1.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <new>

#include "analysis/chargement.h"
#include "analysis/erreur_fichier.h"
#include "ui/apparence.h"
#include "ui/frm_about.h"
#include "ui/frm_base_donnees.h"
#include "ui/images.h"
#include "ui/services.h"

namespace pelvaro {

QString Form1::texteAccueil() { return QStringLiteral("Chargez le fichier texte avec la commande Ouvrir"); }

Form1::Form1(ServicesFenetres& services, QWidget* parent) : QMainWindow(parent), services_(services) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Liste du vocabulaire"));
    setWindowIcon(IconeProgramme());

    txtfichier_ = new QPlainTextEdit(this);
    txtfichier_->setObjectName(QStringLiteral("txtfichier"));
    txtfichier_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtfichier_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtfichier_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtfichier_->setFont(PoliceGrecque(15.75));
    setCentralWidget(txtfichier_);  // fills the client area above the status bar at every size

    auto* barre = new QStatusBar(this);
    barre->setObjectName(QStringLiteral("StatusBar1"));
    barre->setSizeGripEnabled(true);
    barre->setMinimumHeight(Px(315));
    panneau_ = new QLabel(texteAccueil(), barre);
    panneau_->setObjectName(QStringLiteral("StatusBar1_panneau1"));
    panneau_->setTextFormat(Qt::PlainText);
    barre->addWidget(panneau_, 1);
    setStatusBar(barre);

    creerMenus();
    etatCharge(false);

    resize(Px(9480), Px(6510) + menuBar()->sizeHint().height());
    move(Px(120), Px(690));
}

void Form1::creerMenus() {
    auto action = [this](QMenu* menu, const char* nom, const QString& texte, auto slot) {
        QAction* a = AjouterCommande(menu, nom, texte);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    auto separateur = [](QMenu* menu, const char* nom) { menu->addSeparator()->setObjectName(QLatin1String(nom)); };

    QMenu* fichier = menuBar()->addMenu(QStringLiteral("&Fichier"));
    fichier->setObjectName(QStringLiteral("mnuFichier"));
    mnuItemOuvrir_ = action(fichier, "mnuItemOuvrir", QStringLiteral("&Ouvrir le fichier Unicode..."), &Form1::charger);
    separateur(fichier, "barre0001");
    mnuItemfermer_ = action(fichier, "mnuItemfermer", QStringLiteral("&Fermer"), &Form1::fermerTexte);
    separateur(fichier, "barre01");
    action(fichier, "mnuItemQuitter", QStringLiteral("&Quitter"), &Form1::quitter);

    QMenu* application = menuBar()->addMenu(QStringLiteral("&Application"));
    application->setObjectName(QStringLiteral("application"));
    Base_donnees_ = action(application, "Base_donnees", QStringLiteral("&Liste du vocabulaire"), &Form1::ouvrirListe);

    QMenu* aide = menuBar()->addMenu(QStringLiteral("&Aide"));
    aide->setObjectName(QStringLiteral("aide"));
    action(aide, "propos", QStringLiteral("&A propos de..."), &Form1::aPropos);
}

void Form1::etatCharge(bool charge) {
    mnuItemOuvrir_->setEnabled(!charge);
    mnuItemfermer_->setEnabled(charge);
    Base_donnees_->setEnabled(charge);
}

std::u16string Form1::texte() const { return txtfichier_->toPlainText().toStdU16String(); }

void Form1::charger() {
    const QString chemin = services_.choisirFichierOuvrir(this, QStringLiteral("Fichiers Texte (*.TXT)|*.TXT"));
    if (chemin.isEmpty()) return;
    services_.sablier(this, true);
    QString texte;
    try {
        texte = QString::fromStdU16String(ChargerTexteUnicode(QFile::encodeName(chemin).toStdString()));
    } catch (const ErreurFichier& e) {
        services_.sablier(this, false);
        services_.afficherMessage(this, QString::fromStdString(e.what()));
        return;
    } catch (const std::bad_alloc&) {
        services_.sablier(this, false);
        services_.afficherMessage(this, QStringLiteral("Impossible de lire le fichier « %1 » : la mémoire est "
                                                       "insuffisante.").arg(chemin));
        return;
    }
    txtfichier_->setPlainText(texte);
    panneau_->setText(chemin);
    fichierCharge_ = chemin;
    txtfichier_->setEnabled(true);
    etatCharge(true);
    services_.sablier(this, false);
}

void Form1::fermerTexte() {
    txtfichier_->clear();
    fichierCharge_.clear();
    etatCharge(false);
    panneau_->setText(texteAccueil());
}

void Form1::quitter() {
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

void Form1::ouvrirListe() {
    hide();
    auto* liste = new frm_Base_donnees(services_, *this);
    liste->show();
}

void Form1::aPropos() {
    frmAbout apropos(services_, this);
    apropos.exec();
}

}  // namespace pelvaro
