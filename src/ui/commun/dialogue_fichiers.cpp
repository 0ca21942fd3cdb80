#include "ui/commun/dialogue_fichiers.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

namespace pelvaro {
namespace {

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
        if (info.isDir()) return QStringLiteral("Dossier");
        if (!info.isFile()) return QStringLiteral("Fichier spécial");
        const QMimeType mime = typeParNom(info);
        return mime.isDefault() || mime.comment().isEmpty() ? QStringLiteral("Fichier") : mime.comment();
    }

private:
    static QMimeType typeParNom(const QFileInfo& info) {
        return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }
};

}  // namespace

void PreparerDialogueFichiers(QFileDialog& dialogue) {
    // One for the whole run: the dialog's reading thread may still use it while the dialog is
    // being destroyed.
    static auto* const icones = new IconesParNom;
    dialogue.setIconProvider(icones);
}

}  // namespace pelvaro
