/*
 * Builds the statistics window from its own copy of the Statistiques: a two-column table of
 * figures, a four-column table of the commonest forms and a GraphiqueZipf, above a row of buttons
 * and a Fichier menu. The rows of both tables come from lignesChiffres and lignesFormes, which
 * also feed texte and texteTableur, so what is copied matches what is shown; an Ecriture decides
 * only how the numbers are written. The saving commands use the names and reference last set by
 * donnerReference; until it is called, the plot is offered as zipf.png.
 */
#include "ui/statistiques/frm_statistiques.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "export/classeur.h"
#include "fichiers/remplacement_fichier.h"
#include "ui/commun/apparence.h"
#include "ui/commun/classeur_fenetre.h"
#include "ui/commun/enregistrement.h"
#include "ui/commun/geometrie.h"
#include "ui/commun/images.h"
#include "ui/commun/nombres_francais.h"
#include "ui/commun/services.h"
#include "ui/statistiques/graphique_zipf.h"

namespace pelvaro {
namespace {

// A pale yellow background for the window, and blue text for every table cell (set in tableau).
const QColor kFond(0xFF, 0xFF, 0xC0);
const QColor kBleu(0x00, 0x00, 0xFF);

// Takes the UTF-16 view as it is, with no conversion: char16_t and QChar are both 16-bit units.
QString depuisUtf16(std::u16string_view s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

// The window shows the percent sign with the value, not in the label.
QString libelle(const char* utf8) {
    // Example: the label "Taux (%)" becomes "Taux", and a label without that ending is kept whole.
    QString l = QString::fromUtf8(utf8);
    if (l.endsWith(QStringLiteral(" (%)"))) l.chop(4);
    return l;
}

// How numbers are written: for the eye (French, thin spaces, true minus) or for a spreadsheet.
struct Ecriture {
    bool tableur = false;
    QString separateur;  // the spreadsheet's decimal separator

    QString entier(std::uint64_t n) const { return tableur ? QString::number(n) : EntierFrancais(n); }
    QString decimal(double x, int decimales) const {
        return tableur ? DecimalTableur(x, decimales, separateur) : DecimalFrancais(x, decimales);
    }
    // A spreadsheet reads "28,64%" as a percentage, not "28,64 %" with its no-break space.
    QString pourcentage(double x) const {
        return tableur ? DecimalTableur(x, 2, separateur) + QLatin1Char('%') : PourcentageFrancais(x);
    }
};

QString valeur(const ChiffreStatistique& c, const Ecriture& e) {
    // A figure without a value shows a dash. A whole number is cast to uint64 before it is
    // formatted, so any fractional part is dropped.
    if (!c.valeur) return QStringLiteral("-");
    return c.pourcentage ? e.pourcentage(*c.valeur) : e.entier(static_cast<std::uint64_t>(*c.valeur));
}

// The figures as (label, value) rows, the fitted slope last.
QList<QStringList> lignesChiffres(const Statistiques& s, const Ecriture& e = {}) {
    QList<QStringList> lignes;
    for (const ChiffreStatistique& c : ChiffresStatistiques(s)) lignes.append({libelle(c.libelle), valeur(c, e)});
    lignes.append(
        {QStringLiteral("Pente de la droite de Zipf"), s.pente ? e.decimal(*s.pente, 2) : QStringLiteral("-")});
    return lignes;
}

QList<QStringList> lignesFormes(const Statistiques& s, const Ecriture& e = {}) {
    QList<QStringList> lignes;
    // The rank is the 1-based position in plusFrequentes, taken in the order given there.
    for (std::size_t i = 0; i < s.plusFrequentes.size(); ++i) {
        const FormeFrequente& f = s.plusFrequentes[i];
        lignes.append(
            {QString::number(i + 1), depuisUtf16(f.forme), e.entier(f.nbAttestations), e.pourcentage(f.part)});
    }
    return lignes;
}

const QStringList kEntetesFormes = {QStringLiteral("Rang"), QStringLiteral("Forme"), QStringLiteral("Attestations"),
                                    QStringLiteral("Part")};

// Numbers flush right; `colonneTexte` (a label or a form) flush left.
QTableWidget* tableau(QWidget* parent, const char* nom, const QList<QStringList>& lignes, int colonnes,
                      int colonneTexte) {
    // One row per entry of lignes. Each entry must hold at least `colonnes` strings, because
    // lignes[r][c] is read for every column.
    auto* t = new QTableWidget(static_cast<int>(lignes.size()), colonnes, parent);
    t->setObjectName(QLatin1String(nom));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::ContiguousSelection);
    t->verticalHeader()->hide();
    t->setWordWrap(false);
    for (int r = 0; r < lignes.size(); ++r) {
        for (int c = 0; c < colonnes; ++c) {
            auto* cellule = new QTableWidgetItem(lignes[r][c]);
            cellule->setTextAlignment((c == colonneTexte ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            cellule->setForeground(kBleu);
            t->setItem(r, c, cellule);
        }
    }
    // Each row is six pixels taller than the font; the window's height sums in the constructor
    // rest on this size.
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    return t;
}

QLabel* titre(QWidget* parent, const QString& texte) {
    auto* l = new QLabel(texte, parent);
    QFont f = PoliceSansSerif(10);
    f.setBold(true);
    l->setFont(f);
    return l;
}

}  // namespace

frmStatistiques::frmStatistiques(ServicesFenetres& services, Statistiques statistiques, QWidget* parent)
    : QWidget(parent, Qt::Window), services_(services), statistiques_(std::move(statistiques)) {
    setObjectName(QStringLiteral("frmStatistiques"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Statistiques du vocabulaire"));
    setWindowIcon(IconeProgramme());
    DonnerFond(this, kFond);

    // Both tables are built before the layouts and before the size sums at the end, which read the
    // header, row height and minimum height of formes_.
    chiffres_ = creerChiffres();
    formes_ = creerFormesFrequentes();
    graphique_ = new GraphiqueZipf(statistiques_, this);

    auto* gauche = new QVBoxLayout;
    gauche->addWidget(titre(this, QStringLiteral("Chiffres du vocabulaire")));
    gauche->addWidget(chiffres_);
    gauche->addWidget(titre(this, QStringLiteral("Les 20 formes les plus fréquentes")));
    gauche->addWidget(formes_, 1);

    auto* haut = new QHBoxLayout;
    haut->addLayout(gauche);
    haut->addWidget(graphique_, 1);

    auto bouton = [this](const char* nom, const QString& texte) {
        auto* b = new QPushButton(texte, this);
        b->setObjectName(QLatin1String(nom));
        return b;
    };
    QPushButton* enregistrer = bouton("enregistrerGraphique", QStringLiteral("&Enregistrer le graphique sous..."));
    QPushButton* copie = bouton("copier", QStringLiteral("&Copier"));
    QPushButton* fermer = bouton("fermer", QStringLiteral("Fe&rmer"));  // Alt+F is the menu's
    connect(enregistrer, &QPushButton::clicked, this, &frmStatistiques::enregistrerGraphique);
    connect(copie, &QPushButton::clicked, this, &frmStatistiques::copier);
    connect(fermer, &QPushButton::clicked, this, &QWidget::close);
    auto* boutons = new QHBoxLayout;
    boutons->addWidget(enregistrer);
    boutons->addWidget(copie);
    boutons->addStretch(1);
    boutons->addWidget(fermer);

    auto* tout = new QVBoxLayout(this);
    // Its own names: the window is a child of the vocabulary window, whose tests look up controls by name.
    auto* menus = new QMenuBar(this);
    QMenu* fichier = menus->addMenu(QStringLiteral("&Fichier"));
    fichier->setObjectName(QStringLiteral("fichierStatistiques"));
    connect(AjouterCommandeClasseur(fichier, "enregistrerClasseurStatistiques"), &QAction::triggered, this,
            &frmStatistiques::enregistrerClasseur);
    fichier->addSeparator();
    connect(AjouterCommande(fichier, "fermerStatistiques", QStringLiteral("&Fermer")), &QAction::triggered, this,
            &QWidget::close);
    tout->setMenuBar(menus);
    tout->addLayout(haut, 1);
    tout->addLayout(boutons);
    // toutes is the height of the forms table with all kNbFormesFrequentes rows in view. The size
    // hint counts that table at its minimum of five rows, so adding toutes and taking back the
    // minimum gives the height with every row shown. The window asks for 1040 wide and at least
    // 640 high.
    const int toutes = formes_->horizontalHeader()->sizeHint().height() +
                       formes_->verticalHeader()->defaultSectionSize() * static_cast<int>(kNbFormesFrequentes) +
                       2 * formes_->frameWidth();
    AjusterAEcran(*this, QSize(1040, std::max(640, sizeHint().height() + toutes - formes_->minimumHeight())));
}

QTableWidget* frmStatistiques::creerChiffres() {
    // The label column 0 is flush left and the value column 1 flush right. With no header, the
    // labels fit their text and the values take the rest.
    QTableWidget* t = tableau(this, "chiffres", lignesChiffres(statistiques_), 2, 0);
    t->horizontalHeader()->hide();
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The table is exactly as tall as its rows plus frame, so every figure shows and no scroll bar
    // is needed.
    t->setFixedHeight(t->verticalHeader()->defaultSectionSize() * t->rowCount() + 2 * t->frameWidth());
    t->setMinimumWidth(380);
    return t;
}

QTableWidget* frmStatistiques::creerFormesFrequentes() {
    QTableWidget* t = tableau(this, "formesFrequentes", lignesFormes(statistiques_), 4, 1);
    t->setHorizontalHeaderLabels(kEntetesFormes);
    // Only the Forme column gets the Greek font; rank, count and share keep the table's font.
    for (int r = 0; r < t->rowCount(); ++r) t->item(r, 1)->setFont(PoliceGrecque(11));
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // A few in view however small the screen; the window opens tall enough for all twenty
    // where there is room (see the constructor).
    t->setMinimumHeight(t->horizontalHeader()->sizeHint().height() + t->verticalHeader()->defaultSectionSize() * 5 +
                        2 * t->frameWidth());
    return t;
}

namespace {

QString lignesTexte(const Statistiques& s, const Ecriture& e) {
    QString t;
    // Layout: one line per figure, a blank line, the forms' header, then one line per form, every
    // line ending in a newline.
    for (const QStringList& l : lignesChiffres(s, e)) t += l.join(QLatin1Char('\t')) + QLatin1Char('\n');
    t += QLatin1Char('\n') + kEntetesFormes.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const QStringList& l : lignesFormes(s, e)) t += l.join(QLatin1Char('\t')) + QLatin1Char('\n');
    return t;
}

}  // namespace

QString frmStatistiques::texte() const {
    // A default Ecriture writes French numbers, as in the tables.
    return lignesTexte(statistiques_, {});
}

QString frmStatistiques::texteTableur(const QString& separateur) const {
    // tableur is set with the given separator, so percentages end in a bare % sign.
    return lignesTexte(statistiques_, {true, separateur});
}

void frmStatistiques::donnerReference(std::function<std::u16string()> reference, const QString& cheminTexte) {
    reference_ = std::move(reference);
    nomClasseur_ = NomClasseur(cheminTexte, QStringLiteral("-statistiques"));
    // completeBaseName drops only the last suffix, so "/t/chant.1.txt" gives "chant.1-zipf.png".
    // An empty path falls back to zipf.png.
    nomGraphique_ = cheminTexte.isEmpty() ? QStringLiteral("zipf.png")
                                          : QFileInfo(cheminTexte).completeBaseName() + QStringLiteral("-zipf.png");
}

void frmStatistiques::closeEvent(QCloseEvent* event) {
    // The geometry is stored under "statistiques" before the base close handling runs.
    RetenirGeometrie(*this, QStringLiteral("statistiques"));
    QWidget::closeEvent(event);
}

void frmStatistiques::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {  // as in a dialog box
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The user's own locale, not the window's French: the spreadsheet reads the clipboard with it.
void frmStatistiques::copier() {
    QApplication::clipboard()->setText(texteTableur(QLocale::system().decimalPoint()));
}

void frmStatistiques::enregistrerGraphique() {
    const QString chemin =
        ChoisirFichierSortie(services_, this, QStringLiteral("Image PNG (*.PNG)|*.PNG|Image SVG (*.SVG)|*.SVG"),
                             nomGraphique_, {QStringLiteral(".png"), QStringLiteral(".svg")});
    if (chemin.isEmpty()) return;
    // The plot as it is seen, at no less than its natural size.
    const QSize taille = graphique_->size().expandedTo(graphique_->sizeHint());
    // A name ending in .svg, in any case, gives SVG; every other name gives PNG.
    const QByteArray octets = chemin.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) ? graphique_->enSvg(taille)
                                                                                           : graphique_->enPng(taille);
    EnregistrerSous(services_, this, chemin, [&octets](const std::string& local) {
        RemplacerFichier(local, [&octets](SortieOctets& sortie) {
            // The bytes are written whole, through RemplacerFichier, to the local path that
            // EnregistrerSous passes in.
            sortie.ecrire(std::string_view(octets.constData(), static_cast<std::size_t>(octets.size())));
        });
    });
}

void frmStatistiques::enregistrerClasseur() {
    // If donnerReference has not set a reference, the workbook gets an empty one.
    EnregistrerEnClasseur(services_, this, nomClasseur_, reference_ ? reference_() : std::u16string(),
                          [this](Classeur& classeur) { classeur.ajouterStatistiques(statistiques_); });
}

}  // namespace pelvaro
