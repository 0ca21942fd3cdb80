/*
 * Starts the platform's system-information program, detached from this process. On Windows it
 * reads two registry places in turn: a full path, started as is, then a folder to which
 * MSINFO32.EXE is appended and checked as a file. Elsewhere it tries the names of
 * ProgrammesInfosSysteme in order on the PATH and starts the first one found. Either way the
 * result is startDetached's, or false when nothing was found.
 */
#include "ui/principale/infos_systeme.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#ifdef _WIN32
#include <windows.h>
#endif

namespace pelvaro {

QStringList ProgrammesInfosSysteme() {
    return {QStringLiteral("kinfocenter"), QStringLiteral("hardinfo"), QStringLiteral("gnome-system-monitor"),
            QStringLiteral("mate-system-monitor"), QStringLiteral("xfce4-taskmanager"), QStringLiteral("lxtask")};
}

#ifdef _WIN32

namespace {

// One value under HKEY_LOCAL_MACHINE. The key is opened for reading only: reading needs no
// more, and users without write rights on the machine's keys can read it too.
bool lireValeur(const wchar_t* cle, const wchar_t* nom, QString& resultat) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, cle, 0, KEY_READ, &h) != ERROR_SUCCESS) {
        resultat.clear();
        return false;
    }
    // The value goes into a fixed buffer; taille goes in as its size in bytes and comes back as
    // the bytes written, including a string's closing NUL.
    wchar_t tampon[1024] = {};
    DWORD type = 0;
    DWORD taille = sizeof(tampon);
    const LONG r = RegQueryValueExW(h, nom, nullptr, &type, reinterpret_cast<BYTE*>(tampon), &taille);
    RegCloseKey(h);
    if (r != ERROR_SUCCESS) {
        resultat.clear();
        return false;
    }
    if (type == REG_SZ) {
        std::size_t n = taille / sizeof(wchar_t);
        // Example: "C:\x" stored with its NUL is 10 bytes, so n is 5 and drops to 4 once the
        // trailing NUL is cut; a value stored without a NUL keeps all its units.
        if (n > 0 && tampon[n - 1] == L'\0') --n;
        resultat = QString::fromWCharArray(tampon, static_cast<qsizetype>(n));
    } else if (type == REG_DWORD && taille >= sizeof(DWORD)) {
        resultat = QString::number(*reinterpret_cast<const DWORD*>(tampon));
    }
    return true;
}

}  // namespace

bool LancerInfosSysteme() {
    QString chemin;
    // The first key wins: once it is read, its path is started as is and the second key is never
    // looked at, even if starting fails.
    if (lireValeur(L"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", L"PATH", chemin))
        return QProcess::startDetached(chemin, {});
    if (lireValeur(L"SOFTWARE\\Microsoft\\Shared Tools Location", L"MSINFO", chemin)) {
        const QString programme = chemin + QStringLiteral("\\MSINFO32.EXE");
        if (QFileInfo(programme).isFile()) return QProcess::startDetached(programme, {});
    }
    return false;
}

#else

bool LancerInfosSysteme() {
    for (const QString& nom : ProgrammesInfosSysteme()) {
        const QString chemin = QStandardPaths::findExecutable(nom);
        if (!chemin.isEmpty()) return QProcess::startDetached(chemin, {});
    }
    return false;
}

#endif

}  // namespace pelvaro
