// A scratch folder per test, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

class DossierTemporaire {
public:
    DossierTemporaire() {
        std::string modele = (std::filesystem::temp_directory_path() / "pelvaro-XXXXXX").string();
        chemin_ = ::mkdtemp(modele.data());
    }
    ~DossierTemporaire() {
        std::error_code ec;
        std::filesystem::permissions(chemin_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(chemin_, ec);
    }
    const std::filesystem::path& chemin() const { return chemin_; }
    std::string operator/(std::string_view nom) const { return (chemin_ / nom).string(); }

    std::string ecrire(std::string_view nom, std::string_view octets) const {
        const std::string c = *this / nom;
        std::ofstream(c, std::ios::binary).write(octets.data(), static_cast<std::streamsize>(octets.size()));
        return c;
    }

private:
    std::filesystem::path chemin_;
};

// UTF-16 LE bytes of a text, low byte first; what the files of the tests are made of.
inline std::string OctetsUtf16(std::u16string_view texte) {
    std::string s;
    for (char16_t u : texte) {
        s.push_back(static_cast<char>(u & 0xFF));
        s.push_back(static_cast<char>(u >> 8));
    }
    return s;
}

// The same behind the mark FF FE.
inline std::string FichierUtf16(std::u16string_view texte) { return std::string("\xFF\xFE", 2) + OctetsUtf16(texte); }

inline std::string lireOctets(const std::string& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
