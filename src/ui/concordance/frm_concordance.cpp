/*
 * A window listing each passage where a form matches, built once from a text and a match test. The
 * constructor finds the passages, hands them to ModeleConcordance and sets up a sortable table
 * around it. The spin box drives the context width through largeurChangee, which updates both the
 * model and the left column. Ctrl+C, the text save and the workbook save all read rows back from
 * the model. Closing remembers the window's place, then deletes the window.
 */
#include "ui/concordance/frm_concordance.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QSet>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "export/classeur.h"
#include "export/fichier_concordance.h"
#include "fichiers/remplacement_fichier.h"
#include "ui/commun/apparence.h"
#include "ui/commun/classeur_fenetre.h"
#include "ui/commun/enregistrement.h"
#include "ui/commun/geometrie.h"
#include "ui/commun/images.h"
#include "ui/commun/services.h"

namespace pelvaro {
namespace {

// A left context too long for its column loses its start, never the words next to the form.
class DelegueAvant : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The default options are filled first and only the elide mode changes, so the colours and
    // fonts from the model stay.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideLeft;
    }
};

QString compteLignes(std::size_t n) {
    // Example: 0 gives "Aucune ligne", 1 gives "1 ligne" and 12 gives "12 lignes".
    if (n == 0) return QStringLiteral("Aucune ligne");
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? QStringLiteral("ligne") : QStringLiteral("lignes"));
}

}  // namespace

frmConcordance::frmConcordance(ServicesFenetres& services, std::shared_ptr<const TexteConcordance> texte,
                               const Motif& motif, const QString& titre, QWidget* parent)
    : frmConcordance(services, std::move(texte), [&motif](std::u16string_view f) { return !motif.estVide() && motif.correspond(f); },
                     titre, parent) {}

frmConcordance::frmConcordance(ServicesFenetres& services, std::shared_ptr<const TexteConcordance> texte,
                               const std::function<bool(std::u16string_view)>& correspond, const QString& titre,
                               QWidget* parent)
    : QMainWindow(parent, Qt::Window), services_(services), texte_(texte) {
    setObjectName(QStringLiteral("frmConcordance"));
    // Closing frees the window, and with it the model and the widgets it owns.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Concordance — ") + titre);
    setWindowIcon(IconeProgramme());

    // The count is taken before the passages move into the model. It feeds the number column's
    // width and the status bar.
    std::vector<PassageConcordance> passages = TrouverPassages(texte->texte(), correspond);
    const std::size_t nombre = passages.size();
    modele_ = new ModeleConcordance(std::move(texte), std::move(passages), this);

    auto* fond = new QWidget(this);
    auto* colonne = new QVBoxLayout(fond);
    auto* haut = new QHBoxLayout;
    auto* etiquette = new QLabel(QStringLiteral("&Largeur du contexte : "), fond);
    largeur_ = new QSpinBox(fond);
    largeur_->setObjectName(QStringLiteral("largeurContexte"));
    // The range bounds every width that can reach changerLargeur, and the start value is the
    // model's own width.
    largeur_->setRange(LargeurMin, LargeurMax);
    largeur_->setValue(static_cast<int>(modele_->largeur()));
    largeur_->setSuffix(QStringLiteral(" caractères"));
    etiquette->setBuddy(largeur_);
    haut->addWidget(etiquette);
    haut->addWidget(largeur_);
    haut->addStretch(1);
    colonne->addLayout(haut);

    grille_ = new QTableView(fond);
    grille_->setObjectName(QStringLiteral("grilleConcordance"));
    const QFont police = PoliceGrecque(11);
    QFont gras = police;
    gras.setBold(true);
    grille_->setFont(police);
    modele_->changerPoliceForme(gras);
    // The model reports long work through this callback, and the window shows the hourglass for as
    // long as it lasts.
    modele_->surAttente([this](bool actif) { services_.sablier(this, actif); });
    grille_->setModel(modele_);
    grille_->setItemDelegateForColumn(ModeleConcordance::ColAvant, new DelegueAvant(grille_));
    grille_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grille_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille_->setWordWrap(false);
    grille_->setShowGrid(false);
    grille_->setAlternatingRowColors(true);
    grille_->verticalHeader()->hide();
    // Fixed row heights: the view never measures a hundred thousand rows.
    grille_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grille_->verticalHeader()->setDefaultSectionSize(grille_->fontMetrics().height() + 4);
    QHeaderView* entete = grille_->horizontalHeader();
    entete->setFont(gras);
    entete->setSortIndicator(ModeleConcordance::ColNumero, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the indicator set just before: the number column,
    // ascending.
    grille_->setSortingEnabled(true);
    const QFontMetrics mesures(police);
    // The number column is sized for the count, the widest number: for 1234 passages it measures
    // "1234", plus 24 pixels of margin.
    grille_->setColumnWidth(ModeleConcordance::ColNumero, mesures.horizontalAdvance(QString::number(nombre)) + 24);
    grille_->setColumnWidth(ModeleConcordance::ColLigne, mesures.horizontalAdvance(QStringLiteral("Ligne")) + 24);
    // This needs the model already filled, since largeurFormes reads its rows.
    grille_->setColumnWidth(ModeleConcordance::ColForme, largeurFormes(gras, titre) + 24);
    grille_->setColumnWidth(ModeleConcordance::ColPassage, mesures.horizontalAdvance(QStringLiteral("Passage")) + 24);
    // The right context takes the room left; the passage stays at the end, at its width.
    entete->setSectionResizeMode(ModeleConcordance::ColApres, QHeaderView::Stretch);
    // The filter turns Ctrl+C on the grid into copier.
    grille_->installEventFilter(this);
    colonne->addWidget(grille_, 1);
    setCentralWidget(fond);
    // Called once by hand so the left column gets its width from the start value. The connection
    // made next keeps it in step afterwards.
    largeurChangee(largeur_->value());
    connect(largeur_, &QSpinBox::valueChanged, this, &frmConcordance::largeurChangee);

    auto* barre = new QStatusBar(this);
    barre->setObjectName(QStringLiteral("barreConcordance"));
    auto* panneau = new QLabel(compteLignes(nombre), barre);
    panneau->setObjectName(QStringLiteral("compteLignes"));
    barre->addWidget(panneau, 1);
    setStatusBar(barre);

    creerMenus();
    // Échap closes it, as it closes the statistics window.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    // Sized last, once the menus and the status bar exist, and kept within the screen.
    AjusterAEcran(*this, QSize(900, 520));
}

void frmConcordance::closeEvent(QCloseEvent* event) {
    // Remembered before the base class handles the close, while the window still has its place.
    RetenirGeometrie(*this, QStringLiteral("concordance"));
    QMainWindow::closeEvent(event);
}

// The widest of the title and the forms found (each distinct form measured once), so that the
// column shows every form whole.
int frmConcordance::largeurFormes(const QFont& police, const QString& titre) const {
    const QFontMetrics mesures(police);
    int largeur = mesures.horizontalAdvance(titre);
    QSet<QString> vues;
    // Each row's form is read through the model's display data. A form repeated across thousands
    // of rows is measured once.
    for (int r = 0, n = modele_->rowCount(); r < n; ++r) {
        const QString forme = modele_->index(r, ModeleConcordance::ColForme).data().toString();
        if (!vues.contains(forme)) {
            vues.insert(forme);
            largeur = std::max(largeur, mesures.horizontalAdvance(forme));
        }
    }
    return largeur;
}

void frmConcordance::creerMenus() {
    QMenu* fichier = menuBar()->addMenu(QStringLiteral("&Fichier"));
    // Names of their own: these windows are children of the vocabulary window, whose tests look
    // its controls up by name.
    fichier->setObjectName(QStringLiteral("fichierConcordance"));
    QAction* enregistrer =
        AjouterCommande(fichier, "enregistrerConcordance", QStringLiteral("&Enregistrer la concordance sous..."));
    connect(enregistrer, &QAction::triggered, this, &frmConcordance::EnregistrerConcordance);
    connect(AjouterCommandeClasseur(fichier, "enregistrerClasseurConcordance"), &QAction::triggered, this,
            &frmConcordance::enregistrerClasseur);
    fichier->addSeparator();
    connect(AjouterCommande(fichier, "fermerConcordance", QStringLiteral("&Fermer")), &QAction::triggered, this,
            &QWidget::close);
}

// Ctrl+C on the grid copies whole lines, where the view alone would copy one cell.
bool frmConcordance::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet == grille_ && evenement->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evenement)->matches(QKeySequence::Copy)) {
        // Consumed here, so the view's own one-cell copy never runs.
        copier();
        return true;
    }
    return QMainWindow::eventFilter(objet, evenement);
}

void frmConcordance::largeurChangee(int largeur) {
    // The model takes the new width first. The column is average character width × width + 16: at
    // 8 pixels and 40 characters, that is 336 pixels.
    modele_->changerLargeur(static_cast<std::size_t>(largeur));
    // Room for the whole left context, so that it ends next to the form.
    grille_->setColumnWidth(ModeleConcordance::ColAvant,
                            QFontMetrics(grille_->font()).averageCharWidth() * largeur + 16);
}

void frmConcordance::copier() {
    std::vector<int> rangees;
    // With row selection, selectedRows gives one index per selected row. An empty selection copies
    // nothing and leaves the clipboard as it was.
    for (const QModelIndex& i : grille_->selectionModel()->selectedRows()) rangees.push_back(i.row());
    if (rangees.empty()) return;
    QApplication::clipboard()->setText(modele_->texteTsv(std::move(rangees)));
}

void frmConcordance::EnregistrerConcordance() {
    // No extension list is passed, so the name is kept as the user typed it.
    const QString chemin = ChoisirFichierSortie(services_, this, QStringLiteral("Fichiers Texte (*.TXT)|*.TXT"));
    if (chemin.isEmpty()) return;
    EnregistrerSous(services_, this, chemin, [this](const std::string& local) {
        // The qualified name calls the free function rather than this member of the same name.
        // EnregistrerSous catches an ErreurFichier it throws and shows its message.
        pelvaro::EnregistrerConcordance(local, [this](EcritureConcordance& e) { modele_->ecrire(e); });
    });
}

void frmConcordance::enregistrerClasseur() {
    const QString nom = NomClasseur(QString::fromStdU16String(texte_->fichier), QStringLiteral("-concordance"));
    // The workbook takes an empty reference when no reference_ callback is set.
    EnregistrerEnClasseur(services_, this, nom, reference_ ? reference_() : std::u16string(), [this](Classeur& classeur) {
        classeur.commencerConcordance();
        // Rows go into the workbook in the model's current order, one per call to modele_->ligne.
        for (int rangee = 0; rangee < modele_->rowCount(); ++rangee) classeur.ajouterConcordance(modele_->ligne(rangee));
    });
}

}  // namespace pelvaro
