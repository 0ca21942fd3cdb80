/*
 * Main window: a text box holding a file's text, the file's path in the status bar, and the File,
 * Application and Help menus. A file opened from the menu, or a single local file dropped on the
 * window, is read by the loader into a QString and shown. The same units are also kept, composed,
 * in texteCharge_, so the analysis can read them instead of the box. Any later edit of the box
 * drops those units, and closing clears both. etatCharge keeps Open enabled only while nothing is
 * loaded, and fichierDepose uses that same state to accept or refuse drops.
 */
#include "ui/form1.h"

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
#include <QUrl>
#include <limits>
#include <new>

#include "analysis/chargement.h"
#include "analysis/composition.h"
#include "analysis/erreur_fichier.h"
#include "ui/apparence.h"
#include "ui/frm_about.h"
#include "ui/frm_base_donnees.h"
#include "ui/images.h"
#include "ui/services.h"

namespace pelvaro {
namespace {

// Lets the loader write the units straight into a QString: no second copy of a large text.
class DestinationQString : public DestinationTexte {
public:
    // The string is held by reference and must outlive this destination; lireTexte keeps both on
    // its stack.
    explicit DestinationQString(QString& texte) : texte_(texte) {}
    // The loader calls this with the number of UTF-16 units it needs and writes through the
    // returned pointer. A count above half the qsizetype maximum would not fit as a byte size, so
    // it is reported as bad_alloc, like a failed allocation.
    char16_t* redimensionner(std::size_t nombre) override {
        if (nombre > static_cast<std::size_t>(std::numeric_limits<qsizetype>::max() / 2)) throw std::bad_alloc();
        texte_.resize(static_cast<qsizetype>(nombre));  // new units are left uninitialised
        return reinterpret_cast<char16_t*>(texte_.data());
    }

private:
    QString& texte_;
};

// The path is converted with the platform's file-name encoding before it reaches the loader. An
// ErreurFichier from the loader is passed on to the caller.
QString lireTexte(const QString& chemin) {
    QString texte;
    DestinationQString destination(texte);
    ChargerTexteUnicode(QFile::encodeName(chemin).toStdString(), destination);
    return texte;
}

}  // namespace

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
        // enChargement_ is raised only around setPlainText in ouvrirFichier, so filling the box
        // does not discard the units that are about to be kept.
        if (!enChargement_) oublierTexteCharge();
    });
    // A file dropped anywhere on the window opens it; the box takes the drags first.
    setAcceptDrops(true);
    // Drags over the box arrive at its viewport, not at the window. Without this filter, the
    // editor would take a dropped file as text.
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
    // The window starts with nothing loaded: Open enabled, Close and the list disabled.
    etatCharge(false);

    // The menu bar's height is added, so the client area keeps its size below the menu.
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

// Since fichierDepose checks whether Open is enabled, this also decides whether drops are
// accepted: they are refused while a file is loaded.
void Form1::etatCharge(bool charge) {
    mnuItemOuvrir_->setEnabled(!charge);
    mnuItemfermer_->setEnabled(charge);
    Base_donnees_->setEnabled(charge);
}

std::u16string Form1::texte() const { return txtfichier_->toPlainText().toStdU16String(); }

// The kept units are composed once, here (the box shows the text as read), so that each build
// and concordance scans them as they are instead of composing a copy.
void Form1::composerTexteCharge() {
    // CompositionChange first tells whether composing would alter anything; if it would not, the
    // kept units stay untouched.
    const std::u16string_view lues(reinterpret_cast<const char16_t*>(texteCharge_.constData()),
                                   static_cast<std::size_t>(texteCharge_.size()));
    if (!CompositionChange(lues)) return;
    std::u16string debordement;
    auto* unites = reinterpret_cast<char16_t*>(texteCharge_.data());  // ours alone: no copy
    // ComposerSurPlace writes into the QString's own buffer. When the result fits, it returns a
    // view into that buffer; otherwise the result is placed in debordement.
    const std::u16string_view compose =
        ComposerSurPlace(unites, static_cast<std::size_t>(texteCharge_.size()), debordement);
    // When the view starts at our buffer, the result fits in place and only the length shrinks.
    // Otherwise the overflow string replaces the whole text.
    if (compose.data() == unites)
        texteCharge_.resize(static_cast<qsizetype>(compose.size()));
    else
        texteCharge_ = QString::fromStdU16String(debordement);
}

QString Form1::texteAnalyse() const {
    // The box turns line ends into its own separators, none of which is a letter: the loaded
    // units give the same list as the box's content.
    if (texteChargeValide_) return texteCharge_;
    // This is used whenever the kept units were dropped, after an edit of the box or after Close.
    return txtfichier_->toPlainText();
}

void Form1::charger() {
    const QString chemin = services_.choisirFichierOuvrir(this, QStringLiteral("Fichiers Texte (*.TXT)|*.TXT"));
    // An empty path means the dialog was cancelled.
    if (chemin.isEmpty()) return;
    ouvrirFichier(chemin);
}

void Form1::ouvrirFichier(const QString& chemin) {
    services_.sablier(this, true);
    QString texte;
    // On a read error, the hourglass is cleared and the message shown. The box, the path and the
    // kept units stay as they were.
    try {
        texte = lireTexte(chemin);
    } catch (const ErreurFichier& e) {
        services_.sablier(this, false);
        services_.afficherMessage(this, QString::fromStdString(e.what()));
        return;
    }
    enChargement_ = true;
    txtfichier_->setPlainText(texte);
    enChargement_ = false;
    // The move comes after setPlainText, which has already filled the document, so the text is not
    // needed twice over.
    texteCharge_ = std::move(texte);
    composerTexteCharge();
    // The units are marked valid only once composed, so texteAnalyse never returns a half-composed
    // text.
    texteChargeValide_ = true;
    chemin_ = chemin;
    panneau_->setText(chemin);
    txtfichier_->setEnabled(true);
    etatCharge(true);
    services_.sablier(this, false);
}

void Form1::fermerTexte() {
    // clear() itself fires contentsChanged, and with enChargement_ false that handler already
    // forgets the units. The explicit call below does not depend on that.
    txtfichier_->clear();
    oublierTexteCharge();
    chemin_.clear();
    etatCharge(false);
    panneau_->setText(texteAccueil());
}

// Closes every top-level window, then ends the event loop.
void Form1::quitter() {
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

void Form1::ouvrirListe() {
    // The main window is only hidden. The list window receives it by reference and is given no
    // parent here.
    hide();
    auto* liste = new frm_Base_donnees(services_, *this);
    liste->show();
}

void Form1::aPropos() {
    // Modal: the call returns when the dialog closes, and the dialog is destroyed with this scope.
    frmAbout apropos(services_, this);
    apropos.exec();
}

void Form1::oublierTexteCharge() {
    // Assigning an empty string releases the buffer of a possibly large text at once.
    texteCharge_ = QString();
    texteChargeValide_ = false;
}

// Returns an absolute path only when Open is enabled and the data carries exactly one local-file
// URL. Any other case returns an empty string, which callers treat as a refusal. For example, two
// files dragged together give urls().size() of 2 and are refused.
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
    // The proposed action is accepted before the read, so the drag source learns the outcome even
    // if reading then fails and shows a message.
    ouvrirFichier(chemin);
}

// Files dragged over the text box are the window's business, not text to insert.
bool Form1::eventFilter(QObject* objet, QEvent* event) {
    // Events for any other object go through the default handling.
    if (objet != txtfichier_->viewport()) return QMainWindow::eventFilter(objet, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* glisse = static_cast<QDragMoveEvent*>(event);
        // A drag without URLs, such as dragged text, returns false and so stays with the editor,
        // which inserts or moves it as usual.
        if (!glisse->mimeData()->hasUrls()) return false;
        if (fichierDepose(glisse->mimeData()).isEmpty())
            glisse->ignore();
        else
            glisse->acceptProposedAction();
        // Returning true stops the editor from seeing file drags, whether they are accepted or
        // refused.
        return true;
    }
    case QEvent::Drop: {
        auto* depot = static_cast<QDropEvent*>(event);
        if (!depot->mimeData()->hasUrls()) return false;
        // A drop on the box goes through the window's own dropEvent, so both paths apply the same
        // checks.
        dropEvent(depot);
        return true;
    }
    default: return false;
    }
}

}  // namespace pelvaro
