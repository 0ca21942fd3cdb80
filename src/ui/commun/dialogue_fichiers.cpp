#include "ui/commun/dialogue_fichiers.h"

#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QTreeView>
#include <algorithm>

#include "ui/commun/geometrie.h"

namespace pelvaro {
namespace {

// The types a dialog names, by the name's extension: in French whatever the system's language,
// and the same whatever MIME data the machine has (its comments follow the system's language,
// and a machine may have none).
struct TypeNomme {
    const char* extension;
    const char* nom;
};
constexpr TypeNomme kTypes[] = {
    {"txt", "Document texte"},  {"csv", "Document CSV"}, {"tsv", "Document TSV"},  {"xls", "Classeur Excel"},
    {"xlsx", "Classeur Excel"}, {"ods", "Classeur ODS"}, {"doc", "Document Word"}, {"docx", "Document Word"},
    {"odt", "Document ODT"},    {"rtf", "Document RTF"}, {"pdf", "Document PDF"},  {"htm", "Page web"},
    {"html", "Page web"},       {"xml", "Document XML"}, {"png", "Image PNG"},     {"jpg", "Image JPEG"},
    {"jpeg", "Image JPEG"},     {"gif", "Image GIF"},    {"svg", "Image SVG"},     {"zip", "Archive"},
    {"gz", "Archive"},          {"tgz", "Archive"},      {"tar", "Archive"},       {"zst", "Archive"},
    {"xz", "Archive"},          {"bz2", "Archive"},      {"7z", "Archive"},
};
const QString kDossier = QStringLiteral("Dossier");
const QString kFichier = QStringLiteral("Fichier");
const QString kFichierSpecial = QStringLiteral("Fichier spécial");

QString nomDuType(const QFileInfo& info) {
    const QString extension = info.suffix().toLower();
    for (const TypeNomme& t : kTypes)
        if (extension == QLatin1String(t.extension)) return QString::fromUtf8(t.nom);
    return kFichier;
}

// Every name the Type column may show: its width is known before any folder is read.
QStringList nomsDesTypes() {
    QStringList noms = {kDossier, kFichier, kFichierSpecial};
    for (const TypeNomme& t : kTypes) noms << QString::fromUtf8(t.nom);
    noms.removeDuplicates();
    return noms;
}

// Qt's provider reads a file's first bytes when its name leaves the type open; this one never
// opens a file, and a file that is not a regular one is only named as such.
class IconesParNom : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        if (info.isDir()) return QFileIconProvider::icon(Folder);
        const QMimeType mime = typeParNom(info);
        if (info.isFile() && !mime.isDefault()) {
            const QIcon theme = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
            if (!theme.isNull()) return theme;
        }
        return QFileIconProvider::icon(File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return kDossier;
        if (!info.isFile()) return kFichierSpecial;
        return nomDuType(info);
    }

private:
    static QMimeType typeParNom(const QFileInfo& info) {
        return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }
};

// Sizes, dates and column names in French whatever the system's language (Qt takes the system's
// locale for them): "4,88 Kio", "Dernière modification".
class ModeleFrancais : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        auto* fichiers = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !fichiers || (index.column() != 1 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale francais(QLocale::French, QLocale::France);
        if (index.column() == 1)
            return fichiers->isDir(source) ? QString() : francais.formattedDataSize(fichiers->size(source));
        const QDateTime date = fichiers->lastModified(source);
        return date.isValid() ? francais.toString(date, QLocale::ShortFormat) : QString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const QStringList noms = {QStringLiteral("Nom"), QStringLiteral("Taille"), QStringLiteral("Type"),
                                         QStringLiteral("Dernière modification")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < noms.size())
            return noms[section];
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

// The detailed view's columns wide enough for their French names and for all they may show (the
// widest size and date, every type a dialog names), whatever the folder: they are set once,
// before any folder is read.
void ElargirColonnes(QTreeView& arbre) {
    QHeaderView* entete = arbre.header();
    const auto auMoins = [entete](int colonne, int largeur) {
        entete->resizeSection(colonne, std::max(entete->sectionSize(colonne), largeur));
    };
    for (int c = 0; c < entete->count(); ++c)
        auMoins(
            c, entete->fontMetrics().horizontalAdvance(entete->model()->headerData(c, Qt::Horizontal).toString()) + 24);
    const QFontMetrics mesures = arbre.fontMetrics();
    const QLocale francais(QLocale::French, QLocale::France);
    int taille = 0;
    for (qint64 unite : {qint64(1) << 10, qint64(1) << 20, qint64(1) << 30, qint64(1) << 40})
        taille = std::max(taille, mesures.horizontalAdvance(francais.formattedDataSize(1000 * unite - 1)));
    auMoins(1, taille + 24);
    int type = 0;
    for (const QString& nom : nomsDesTypes()) type = std::max(type, mesures.horizontalAdvance(nom));
    auMoins(2, type + 24);
    auMoins(3, mesures.horizontalAdvance(
                   francais.toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)), QLocale::ShortFormat)) +
                   24);
}

// Sizes and places the dialog as it is shown, before the window system maps it: wide enough for
// the four columns where its screen has room, centred on its parent, its frame whole on screen.
// Qt's own placing would put the client area where the frame goes until the window is framed.
class PlacementALAffichage : public QObject {
public:
    PlacementALAffichage(QFileDialog& dialogue, QTreeView& arbre) : QObject(&dialogue), arbre_(arbre) {
        dialogue.installEventFilter(this);
    }

    bool eventFilter(QObject* objet, QEvent* event) override {
        if (objet == parent() && event->type() == QEvent::Show && !event->spontaneous()) {
            auto& dialogue = static_cast<QFileDialog&>(*parent());
            const int manque = std::max(0, arbre_.header()->length() - arbre_.viewport()->width());
            PlacerDialogue(dialogue, QSize(dialogue.width() + manque, dialogue.height()));
        }
        return false;
    }

private:
    QTreeView& arbre_;
};

}  // namespace

void PreparerDialogueFichiers(QFileDialog& dialogue) {
    // One for the whole run: the dialog's reading thread may still use it while the dialog is
    // being destroyed.
    static auto* const icones = new IconesParNom;
    dialogue.setIconProvider(icones);
    dialogue.setProxyModel(new ModeleFrancais(&dialogue));
    if (auto* arbre = dialogue.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        ElargirColonnes(*arbre);
        new PlacementALAffichage(dialogue, *arbre);
    }
}

}  // namespace pelvaro
