#include "ui/principale/form1.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <new>

#include "analysis/analyse_texte.h"
#include "analysis/chargement.h"
#include "analysis/erreur_fichier.h"
#include "ui/commun/apparence.h"
#include "ui/principale/frm_about.h"
#include "ui/vocabulaire/frm_base_donnees.h"
#include "ui/commun/images.h"
#include "ui/commun/services.h"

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
    // Any change but the load itself makes the loaded units stale: free them at once.
    connect(txtfichier_->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!enChargement_) oublierTexteCharge();
    });
    // A file dropped anywhere on the window opens it; the box takes the drags first.
    setAcceptDrops(true);
    txtfichier_->viewport()->installEventFilter(this);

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

QString Form1::texteAnalyse() const {
    // The document's raw text is one copy made fragment by fragment (toPlainText() walks it once
    // more); its block separators are the line ends, which become line feeds again.
    QString texte = txtfichier_->document()->toRawText();
    auto* unites = reinterpret_cast<char16_t*>(texte.data());  // ours alone: no copy
    for (qsizetype i = 0, n = texte.size(); i < n; ++i)
        if (unites[i] == u'\u2029') unites[i] = u'\n';
    return texte;
}

void Form1::charger() {
    const QString chemin = services_.choisirFichierOuvrir(this, QStringLiteral("Fichiers Texte (*.TXT)|*.TXT"));
    if (chemin.isEmpty()) return;
    ouvrirFichier(chemin);
}

// The file goes into the box a slice at a time, and each slice is scanned as it goes by (its
// forms added on a second thread): the whole text never lies in memory beside the box's own
// copy, and the list is ready before it is asked for.
void Form1::ouvrirFichier(const QString& chemin) {
    services_.sablier(this, true);
    const std::string nom = QFile::encodeName(chemin).toStdString();
    auto liste = std::make_shared<ListeOccurrences>();
    QTextDocument* document = txtfichier_->document();
    const bool annulation = document->isUndoRedoEnabled();
    QTextCursor curseur;
    QString avant;  // what the box held, put back if the load fails half-way
    bool commence = false;
    // The box is emptied only when the first units come: a file that cannot be opened leaves it as it was.
    const auto commencer = [&] {
        commence = true;
        if (!document->isEmpty()) avant = txtfichier_->toPlainText();
        enChargement_ = true;
        txtfichier_->setPlainText(QString());  // the box as setPlainText leaves it: cursor, formats
        document->setUndoRedoEnabled(false);
        curseur = QTextCursor(document);
        curseur.beginEditBlock();  // one layout for the whole text, as setPlainText does
    };
    QString echec;
    try {
        AnalyseTranches analyse(*liste, [&](std::u16string_view tranche) {
            if (!commence) commencer();
            // The box shows the text as read; only the scan sees composed letters.
            curseur.insertText(QString::fromRawData(reinterpret_cast<const QChar*>(tranche.data()),
                                                    static_cast<qsizetype>(tranche.size())));
        });
        LireParTranches(nom, analyse);
        analyse.terminer();
        if (!commence) commencer();  // an empty text empties the box too
    } catch (const ErreurFichier& e) {
        echec = QString::fromStdString(e.what());
    } catch (const std::bad_alloc&) {
        echec = QString::fromStdString(MessageMemoireInsuffisante(nom));
    }
    if (commence) {
        curseur.endEditBlock();
        document->setUndoRedoEnabled(annulation);
    }
    if (!echec.isEmpty()) {
        if (commence) txtfichier_->setPlainText(avant);  // never half a text
        enChargement_ = false;
        services_.sablier(this, false);
        services_.afficherMessage(this, echec);
        return;
    }
    document->setModified(false);
    txtfichier_->moveCursor(QTextCursor::Start);
    enChargement_ = false;
    occurrencesChargees_ = std::move(liste);
    RetenirDossierDialogues(chemin);  // the dialog's, the command line's or a drop's
    chemin_ = chemin;
    panneau_->setText(chemin);
    txtfichier_->setEnabled(true);
    etatCharge(true);
    services_.sablier(this, false);
}

void Form1::fermerTexte() {
    txtfichier_->clear();
    oublierTexteCharge();
    chemin_.clear();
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

void Form1::oublierTexteCharge() { occurrencesChargees_.reset(); }

QString Form1::fichierDepose(const QMimeData* donnees) const {
    if (!mnuItemOuvrir_->isEnabled() || !donnees->hasUrls() || donnees->urls().size() != 1) return QString();
    const QUrl url = donnees->urls().first();
    return url.isLocalFile() ? QFileInfo(url.toLocalFile()).absoluteFilePath() : QString();
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    if (fichierDepose(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
    const QString chemin = fichierDepose(event->mimeData());
    if (chemin.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    ouvrirFichier(chemin);
}

// Files dragged over the text box are the window's business, not text to insert.
bool Form1::eventFilter(QObject* objet, QEvent* event) {
    if (objet != txtfichier_->viewport()) return QMainWindow::eventFilter(objet, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* glisse = static_cast<QDragMoveEvent*>(event);
        if (!glisse->mimeData()->hasUrls()) return false;
        if (fichierDepose(glisse->mimeData()).isEmpty())
            glisse->ignore();
        else
            glisse->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* depot = static_cast<QDropEvent*>(event);
        if (!depot->mimeData()->hasUrls()) return false;
        dropEvent(depot);
        return true;
    }
    default: return false;
    }
}

}  // namespace pelvaro
